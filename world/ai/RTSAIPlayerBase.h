// The computer opponent: a player that plays by itself from two files named
// in the saved game. Its configuration names its types by role (main
// building, mine, factory, units by level); its script holds the
// base-construction goals, worked on first-failing-first at most once every
// 10240 ms of wall clock, and the attack rules that send its idle units
// against another player. It acts only through the player's requests and the
// path orders, and draws from the thread's own generator.
#pragma once

#include "world/RTSPlayer.h"
#include "world/ai/AIFiles.h"
#include "world/ai/AIRecords.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class RTSGameLevel;
class RTSGameObject;
class RTSUnit;
class TiXmlNode;

class RTSAIPlayerBase : public RTSPlayer {
public:
    // Wall-clock milliseconds that must pass, strictly, between goal actions.
    static constexpr uint32_t kActionInterval = 10240;
    // Candidate squares a building-site search draws before it gives up.
    static constexpr int kMaxSiteDraws = 4096;
    // Draws of a start point before the map is scanned square by square.
    static constexpr int kMaxStartPointDraws = 4096;
    // Side of the free, dry block of vertices a start point needs.
    static constexpr int kStartAreaSide = 15;

    // From a saved game (the level's way): reads the node, loads the two
    // files and sets the action clock. Throws a constant text for a node of
    // another name, without a start point or without its "RTSPlayer" part,
    // and the string "Error Loading AI script files" when a file cannot be
    // read.
    RTSAIPlayerBase(RTSGameLevel* level, TiXmlNode* node);
    // A new opponent of the side, placed on a free dry area of the map; throws
    // the same string when a file cannot be read or the map has no such area.
    RTSAIPlayerBase(int side, RTSGameLevel* level, const char* cfgPath, const char* scriptPath);
    ~RTSAIPlayerBase() override;

    // Appends an "RTSAIPlayerBase" element holding the "RTSPlayer" element.
    void WriteToXMLFile(TiXmlNode* parent) override;
    void ReadFromXMLFile(TiXmlNode* node) override;
    // The configuration and script files a saved "RTSAIPlayerBase" element
    // names; empty where it names none.
    static void SavedFilePaths(const TiXmlNode* node, std::string* config, std::string* script);
    // Every 100 ms of game time: the goals, the rules, then the attackers
    // without a target, among them those a rule has just sent, which thus go
    // for the first player's nearest object whatever the rule named.
    void Think(unsigned long unused) override;
    void NotifyGameObjectDestroyed(RTSGameObject* object) override;
    void NotifyOwnGameObjectCreated(RTSGameObject* object) override;

    // Append to parameters, goals and rules from the two files; false (logged)
    // when a file cannot be read.
    bool LoadParameters();
    bool LoadGoals();
    bool LoadRules();
    // The configuration's value for the name, or an empty string.
    std::string GetParameterVal(const std::string& name) const;
    // Draws a start tile whose 15 x 15 tiles are free and whose vertices are
    // dry, then scans the map for one; false when the map has none.
    bool GenerateStartPoint();

    void ParseBuildingGoals();
    void ParseGameRules();
    // Sends every attacker without a target against the first player's
    // object nearest to it.
    void FollowUpAttacks();
    // Own objects of the type the parameter names, finished or not.
    int GetGoalTypeNumInstances(const std::string& typeWord) const;
    int GetGoalTypeNumIdleInstances(const std::string& typeWord) const;
    // The number of idle units for "number_of idle_units", else -1.
    int GetRuleParamValue(const AIRuleCondition& condition) const;
    // A site near the start tile; false when a building is unfinished, the
    // store is empty or no site turns up within kMaxSiteDraws draws.
    bool TryToConstructBuilding(int type);
    // The free, dry resource location nearest the start tile.
    bool TryToConstructMine();
    // Queues the unit at one of its producers, drawn at random, when that
    // one's queue is empty.
    bool TryToConstructUnit(int type);

    int startX = 0;
    int startY = 0;
    ai_files::Parameters parameters;
    std::string cfgPath;
    std::string scriptPath;
    std::vector<AIGoal> goals;
    std::vector<AIRule> rules;
    uint32_t lastActionTime = 0;
    std::set<unsigned int> idleUnits;
    std::set<unsigned int> attackUnits;

private:
    // Loads the three parts of the two files, throwing the loader's string on failure.
    void LoadFiles();
    // The unit of an id from either set; an id that names no unit of this
    // player (gone, a building, another's, or never one) leaves both sets,
    // logged.
    RTSUnit* UnitOrForget(unsigned int id);
    // Drops, logged, the ids of both sets that name no unit.
    void ForgetStaleUnits();
    // Orders the unit to attack-move to the tile.
    void SendTo(RTSUnit* unit, RTSGameObject* target);
    bool IsFreeDryStartArea(int x, int y) const;
};
