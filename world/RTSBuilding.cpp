#include "world/RTSBuilding.h"

#include "world/RTSGameObjectManager.h"
#include "world/RTSPlayer.h"
#include "engine/SavedElement.h"
#include "world/TypeInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A type made outside the unit-definition reader may still hold 0.
float BuildTime(const TypeInfo* info) { return static_cast<float>(std::max(info->buildtime, 1)); }

float PaymentPerTick(const TypeInfo* info) { return static_cast<float>(info->resource_cost) / BuildTime(info); }

}  // namespace

RTSBuilding::RTSBuilding(DirectSoundManager* sound, int objectType, RTSGameObjectManager* owner)
    : RTSGameObject(sound, objectType, owner), facing_direction(0), paused(false), hpbuilt(0) {}

RTSBuilding::RTSBuilding(DirectSoundManager* sound, RTSGameObjectManager* owner)
    : RTSGameObject(sound, owner), facing_direction(0), paused(false), hpbuilt(0) {}

RTSBuilding::~RTSBuilding() = default;

void RTSBuilding::WriteToXMLFile(TiXmlNode* parent) {
    auto* element = new TiXmlElement("RTSBuilding");
    element->SetAttribute("facing_direction", facing_direction);
    element->SetAttribute("hpbuilt", hpbuilt);
    if (!queue.empty()) {
        auto* list = new TiXmlElement("Queue");
        list->SetAttribute("paused", paused ? 1 : 0);
        for (const QueueItem& item : queue) {
            auto* entry = new TiXmlElement("QueueItem");
            const TypeInfo* info = manager ? manager->GetInfo(item.type) : nullptr;
            entry->SetAttribute("type", info ? info->name.c_str() : "");
            entry->SetAttribute("health", item.progress);
            list->LinkEndChild(entry);
        }
        element->LinkEndChild(list);
    }
    RTSGameObject::WriteToXMLFile(element);
    parent->LinkEndChild(element);
}

void RTSBuilding::ReadFromXMLFile(TiXmlNode* node) {
    TiXmlElement* element =
        SavedElement(node, "RTSBuilding", "This is not an RTSBuilding Node", "This is not an RTSBuilding Element");
    element->QueryIntAttribute("facing_direction", &facing_direction);
    // Units leave on the side the building faces; any other value would lose
    // every item of its queue.
    facing_direction = ((facing_direction % 4) + 4) % 4;
    element->QueryIntAttribute("hpbuilt", &hpbuilt);

    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::strcmp(child->Value(), "Queue") == 0) {
            int flag = 0;
            child->QueryIntAttribute("paused", &flag);
            paused = flag != 0;
            for (TiXmlElement* item = child->FirstChildElement("QueueItem"); item;
                 item = item->NextSiblingElement("QueueItem")) {
                const int itemType = manager ? manager->GetType(item->Attribute("type")) : -1;
                if (itemType < 0) throw "Building queue object has invalid type";
                int progress = 0;
                item->QueryIntAttribute("health", &progress);
                queue.push_back(QueueItem{itemType, progress});
            }
        } else if (std::strcmp(child->Value(), "RTSGameObject") == 0) {
            RTSGameObject::ReadFromXMLFile(child);
        }
    }
}

void RTSBuilding::Update(float dt) { RTSGameObject::Update(dt); }

void RTSBuilding::Render(unsigned int adapter, PrimitiveRenderStack*) {
    if (manager) manager->RenderObject(adapter, this, IsBuildComplete());
}

bool RTSBuilding::IsBuildComplete() const {
    const TypeInfo* info = GetTypeInfo();
    return info && hpbuilt >= info->hp;
}

void RTSBuilding::LowFrequencyUpdate() {
    RTSGameObject::LowFrequencyUpdate();
    if (!IsBuildComplete()) {
        // An unfinished building neither produces nor looks for targets.
        Construct();
        return;
    }
    Produce();
    SetTarget(SearchForTarget());
}

void RTSBuilding::Construct() {
    const TypeInfo* info = GetTypeInfo();
    // Without an owner nobody pays, and nothing is built.
    RTSPlayer* owner = GetPlayer();
    if (!info || !owner || health < 1) return;
    if (!owner->RequestResource(PaymentPerTick(info))) return;
    const double perTick = static_cast<double>(static_cast<float>(info->hp) / BuildTime(info)) + 0.5;
    const double left = static_cast<double>(info->hp) - hpbuilt;
    // At least one hit point a tick, or a type of little hp and long build
    // time would pay for ever and never finish.
    const int increment = static_cast<int>(std::max(std::min(perTick, left), 1.0));
    hpbuilt += increment;
    // Health read from a saved game may stand at the top of the range; the
    // sum is held there, and SetHealth brings it to the type's hp.
    SetHealth(static_cast<int>(std::min<long long>(static_cast<long long>(health) + increment, INT_MAX)));
    if (hpbuilt < info->hp) return;
    ready = true;
    owner->NotifyBuildComplete(this);
}

void RTSBuilding::Produce() {
    RTSPlayer* owner = GetPlayer();
    if (queue.empty() || paused || !owner) return;
    QueueItem& front = queue.front();
    const TypeInfo* info = manager ? manager->GetInfo(front.type) : nullptr;
    if (info && front.progress < info->buildtime) {
        if (owner->RequestResource(PaymentPerTick(info))) front.progress += 1;
        return;
    }
    const size_t ownedBefore = owner->owned_objects.size();
    if (info) owner->RequestConstructUnit(this, front.type);
    queue.erase(queue.begin());
    // A unit made leaves the count as its owner hears of it; an item that
    // made none leaves it here.
    if (owner->owned_objects.size() == ownedBefore) RTSPlayer::AddToCount(owner->queued_units, -1);
    if (queue.empty()) paused = false;
}
