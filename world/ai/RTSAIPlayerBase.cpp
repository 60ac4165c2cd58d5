// The computer opponent's construction, files and saved-game element.
#include "world/ai/RTSAIPlayerBase.h"

#include "engine/Logger.h"
#include "platform/crt.h"
#include "platform/win32.h"
#include "world/RTSGameLevel.h"
#include "world/RTSGameObject.h"
#include "engine/SavedElement.h"

#include <tinyxml.h>

#include <cstring>

namespace {

const char* const kLoadError = "Error Loading AI script files";

// A child element's attribute as text; empty when either is missing.
std::string ChildPath(const TiXmlNode* node, const char* name) {
    const TiXmlElement* child = node->FirstChildElement(name);
    const char* path = child ? child->Attribute("path") : nullptr;
    return path ? path : "";
}

void AppendIds(TiXmlElement* element, const char* name, const std::set<unsigned int>& ids) {
    for (unsigned int id : ids) {
        auto* child = new TiXmlElement(name);
        WriteSavedId(child, "id", id);
        element->LinkEndChild(child);
    }
}

RTSPlayer* MakeFromElement(RTSGameLevel* level, TiXmlNode* node) { return new RTSAIPlayerBase(level, node); }

}  // namespace

// Defined here, so that a level that reads a saved game links the opponent in.
RTSGameLevel::ComputerPlayerMaker RTSGameLevel::MakeComputerPlayer = MakeFromElement;

RTSAIPlayerBase::RTSAIPlayerBase(RTSGameLevel* gameLevel, TiXmlNode* node) : RTSPlayer(-1, gameLevel) {
    ReadFromXMLFile(node);
    lastActionTime = GetTickCount();
}

RTSAIPlayerBase::RTSAIPlayerBase(int playerSide, RTSGameLevel* gameLevel, const char* config, const char* script)
    : RTSPlayer(playerSide, gameLevel), cfgPath(config ? config : ""), scriptPath(script ? script : "") {
    if (!GenerateStartPoint()) throw std::string(kLoadError);
    LoadFiles();
    lastActionTime = GetTickCount();
}

RTSAIPlayerBase::~RTSAIPlayerBase() = default;

void RTSAIPlayerBase::LoadFiles() {
    if (!LoadParameters() || !LoadGoals() || !LoadRules()) throw std::string(kLoadError);
}

bool RTSAIPlayerBase::LoadParameters() { return ai_files::LoadParameters(cfgPath, parameters); }
bool RTSAIPlayerBase::LoadGoals() { return ai_files::LoadGoals(scriptPath, goals); }
bool RTSAIPlayerBase::LoadRules() { return ai_files::LoadRules(scriptPath, rules); }

std::string RTSAIPlayerBase::GetParameterVal(const std::string& name) const {
    return ai_files::GetParameterVal(parameters, name);
}

bool RTSAIPlayerBase::IsFreeDryStartArea(int x, int y) const {
    const auto x1 = static_cast<unsigned short>(x), y1 = static_cast<unsigned short>(y);
    const auto x2 = static_cast<unsigned short>(x + kStartAreaSide),
               y2 = static_cast<unsigned short>(y + kStartAreaSide);
    return !level->GetAreaTileStatus(x1, x2, y1, y2) && level->IsDryArea(x1, x2, y1, y2, nullptr);
}

bool RTSAIPlayerBase::GenerateStartPoint() {
    const int n = level ? static_cast<int>(level->mapSize) : 0;
    const int range = n - kStartAreaSide;
    if (range <= 0) {
        Logger::OutputLineF("RTSAIPlayerBase::GenerateStartPoint : ERROR - a map of %d tiles has no room", n);
        return false;
    }
    // Evaluated in double with the single-precision 1/32767, which lies
    // just below the exact quotient, so a draw of 32767 stays below range.
    const double scale = static_cast<double>(1.0f / 32767.0f) * range;
    for (int draw = 0; draw < kMaxStartPointDraws; ++draw) {
        const int x = static_cast<int>(rand() * scale);
        const int y = static_cast<int>(rand() * scale);
        if (IsFreeDryStartArea(x, y)) {
            startX = x;
            startY = y;
            return true;
        }
    }
    for (int y = 0; y + kStartAreaSide < n; ++y) {
        for (int x = 0; x + kStartAreaSide < n; ++x) {
            if (IsFreeDryStartArea(x, y)) {
                startX = x;
                startY = y;
                return true;
            }
        }
    }
    Logger::OutputLine("RTSAIPlayerBase::GenerateStartPoint : ERROR - no free dry area on the map");
    return false;
}

void RTSAIPlayerBase::WriteToXMLFile(TiXmlNode* parent) {
    auto* element = new TiXmlElement("RTSAIPlayerBase");
    parent->LinkEndChild(element);
    auto* start = new TiXmlElement("start_point");
    start->SetAttribute("X", startX);
    start->SetAttribute("Y", startY);
    element->LinkEndChild(start);
    auto* config = new TiXmlElement("AI_cfg");
    config->SetAttribute("path", cfgPath.c_str());
    element->LinkEndChild(config);
    auto* script = new TiXmlElement("AI_script");
    script->SetAttribute("path", scriptPath.c_str());
    element->LinkEndChild(script);
    AppendIds(element, "IdleUnit", idleUnits);
    AppendIds(element, "AttackUnit", attackUnits);
    RTSPlayer::WriteToXMLFile(element);
}

void RTSAIPlayerBase::SavedFilePaths(const TiXmlNode* node, std::string* config, std::string* script) {
    *config = ChildPath(node, "AI_cfg");
    *script = ChildPath(node, "AI_script");
}

void RTSAIPlayerBase::ReadFromXMLFile(TiXmlNode* node) {
    if (!node || std::strcmp(node->Value(), "RTSAIPlayerBase") != 0) throw "This is not an RTSAIPlayerBase Node";
    Logger::OutputLine("RTSAIPlayerBase::ReadFromXMLFile : found a RTSAIPlayerBase");
    TiXmlElement* start = node->FirstChildElement("start_point");
    if (!start) throw "No RTSAIPlayerBase start_point found";
    start->QueryIntAttribute("X", &startX);
    start->QueryIntAttribute("Y", &startY);
    SavedFilePaths(node, &cfgPath, &scriptPath);
    LoadFiles();

    // Whether the ids name units is known only once the objects are read,
    // after the players: Think drops those that do not.
    for (TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const bool idle = std::strcmp(child->Value(), "IdleUnit") == 0;
        if (!idle && std::strcmp(child->Value(), "AttackUnit") != 0) continue;
        // Ids as every object id is written; a negative one is none.
        unsigned int id = 0;
        ReadSavedId(child, "id", &id);
        if (id == 0) continue;
        (idle ? idleUnits : attackUnits).insert(id);
        // One that names no unit must not become a later unit's.
        RTSGameObject::KeepIdUnused(id);
    }
    // Without an "RTSPlayer" child the base reader is given null, which it
    // refuses as a node of another name.
    RTSPlayer::ReadFromXMLFile(node->FirstChild("RTSPlayer"));
}
