// A game object that stands still on a footprint of tiles and faces one of
// four directions. After it is placed it is raised over time, paying its
// owner's resource tick by tick; once finished it produces the units of its
// queue and shoots at enemies in sight when it is armed.
#pragma once

#include "world/RTSGameObject.h"

#include <vector>

class RTSBuilding : public RTSGameObject {
public:
    static constexpr int m_MaxQueueLength = 10;

    struct QueueItem {
        int type;
        // Ticks paid so far.
        int progress;
    };

    // A new building of a type: nothing built, nothing queued.
    RTSBuilding(DirectSoundManager* soundManager, int type, RTSGameObjectManager* manager);
    // A building that is then read with ReadFromXMLFile.
    RTSBuilding(DirectSoundManager* soundManager, RTSGameObjectManager* manager);
    ~RTSBuilding() override;

    // Appends an "RTSBuilding" element: the queue, then the "RTSGameObject".
    void WriteToXMLFile(TiXmlNode* parent) override;
    // Given the "RTSBuilding" element; throws a constant text for a node of
    // another name or one that is no element, and for a queue item whose type
    // names no type.
    void ReadFromXMLFile(TiXmlNode* node) override;
    void Update(float dt) override;
    // Drawn untextured until it is finished.
    void Render(unsigned int adapter, PrimitiveRenderStack* prs) override;
    // Every 100 ms: aim and fire, then construction or production, then a new target.
    void LowFrequencyUpdate() override;

    // hpbuilt has reached the type's hp.
    bool IsBuildComplete() const;

    // 0 to 3 quarter turns; units leave on that side.
    int facing_direction;
    // Front first.
    std::vector<QueueItem> queue;
    bool paused;
    // Construction progress in hit points.
    int hpbuilt;

private:
    // One tick of construction: pay, grow, and on the last hit point tell
    // the owner.
    void Construct();
    // One tick on the queue's front item.
    void Produce();
};
