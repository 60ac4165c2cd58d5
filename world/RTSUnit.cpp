/*
 * Splits a unit's behaviour between a slow decision and a fast motion step that share a few
 * fields. LowFrequencyUpdate runs the current mode and leaves behind a desired heading, a velocity
 * and the next tile; Update then turns the body, lets the base class move it, and either claims
 * the tile reached or restores the old position. SetMode also clears the path or target that the
 * new mode must not inherit, so code that changes the mode should go through it. Loading alone
 * writes the mode directly.
 */
#include "world/RTSUnit.h"

#include "world/RTSGameLevel.h"
#include "world/RTSGameObjectManager.h"
#include "world/RTSSquadron.h"
#include "engine/SavedElement.h"
#include "world/TypeInfo.h"
#include "world/pathfinding/PathFinder.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr double kRadiansToDegrees = 57.29577791868205;
// Degrees per second: a step of 0.02 s turns the body by at most 1.8 degrees.
constexpr float kTurnRate = 90.0f;
// At this heading gap and beyond a unit turns on the spot.
constexpr float kStandingGap = 60.0f;
// The inverse of kStandingGap, and the two must change together. With a standing gap of 90 and
// this value left alone, a heading gap of 75 would give a factor of about -0.25 and drive the unit
// backwards.
constexpr float kOneSixtieth = 0.016666668f;
// A pursuer keeps its path while the target stays this close (squared) to its end.
constexpr float kPursuitSlackSq = 16.0f;

// The heading, in degrees, of a horizontal vector; atan2 of the raw vector,
// so that a zero vector gives 0 rather than a NaN.
float Heading(float dx, float dy) { return static_cast<float>(std::atan2(dy, dx) * kRadiansToDegrees); }

}  // namespace

RTSUnit::RTSUnit(DirectSoundManager* sound, int objectType, RTSGameObjectManager* owner)
    : RTSGameObject(sound, objectType, owner), mode(IDLE), desired_direction(0), next_tile_x(-1), next_tile_y(-1),
      squadron(-1) {
    SetMode(IDLE);
    ready = true;
}

RTSUnit::RTSUnit(DirectSoundManager* sound, RTSGameObjectManager* owner)
    : RTSGameObject(sound, owner), mode(IDLE), desired_direction(0), next_tile_x(-1), next_tile_y(-1), squadron(-1) {}

// A virtual call made in a destructor runs this class's own SetMode, which cancels the path while
// the base object is still whole.
RTSUnit::~RTSUnit() {
    SetMode(IDLE);
    squadron = -1;
    desired_direction = 0;
    direction = 0;
}

PathFinder* RTSUnit::Paths() const {
    RTSGameLevel* level = GetLevel();
    return level ? &level->pathFinder : nullptr;
}

void RTSUnit::WriteToXMLFile(TiXmlNode* parent) {
    auto* element = new TiXmlElement("RTSUnit");
    SetExactDoubleAttribute(element, "desired_direction", desired_direction);
    element->SetAttribute("mode", mode);
    element->SetAttribute("squadron", squadron);
    RTSGameObject::WriteToXMLFile(element);
    parent->LinkEndChild(element);
}

void RTSUnit::ReadFromXMLFile(TiXmlNode* node) {
    TiXmlElement* element = SavedElement(node, "RTSUnit", "This is not an RTSUnit Node", "This is not an RTSUnit Element");

    ReadSavedFloat(element, "desired_direction", &desired_direction);
    // Written straight to the field because SetMode would drop the target for move and patrol. An
    // attribute that is missing leaves the constructor's value.
    element->QueryIntAttribute("mode", &mode);
    element->QueryIntAttribute("squadron", &squadron);
    for (TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        if (strcmp(child->Value(), "RTSGameObject") == 0) {
            RTSGameObject::ReadFromXMLFile(child);
            break;
        }
    }
}

void RTSUnit::Update(float dt) {
    // Taken before the base class moves the unit, so that a refused tile can be undone.
    const D3DXVECTOR3 before = position;
    RTSGameObject::Update(dt);
    TurnTowards(&direction, desired_direction, kTurnRate * dt);
    // A unit's weapon points where its body does.
    weapon_direction = direction;
    SetRot(0.0f, 0.0f, direction * kDegreesToRadians);

    RTSGameLevel* level = GetLevel();
    if (!level) return;
    const unsigned short x = TileOf(position.x), y = TileOf(position.y);
    // The last tile number has no tile after it to bound an area with.
    const bool onGrid = x != kNoTile && y != kNoTile;
    const auto x2 = static_cast<unsigned short>(x + 1), y2 = static_cast<unsigned short>(y + 1);
    // The unit's own tile counts as occupied by the unit itself, so staying on it has to skip the
    // occupancy test.
    const bool sameTile = x == Area.X1 && y == Area.Y1;
    if (onGrid &&
        (sameTile || (!level->GetAreaTileStatus(x, x2, y, y2) && level->IsDryArea(x, x2, y, y2, nullptr)))) {
        ::Area old = Area;
        SetArea(x, x2, y, y2);
        // Also when the tile stays: this sets the unit on the ground.
        level->ObjectUpdated(this, old, Area);
    } else {
        // A busy or wet tile is not entered; the velocity stays.
        SetPos(before.x, before.y, before.z);
    }
}

void RTSUnit::LowFrequencyUpdate() {
    RTSGameObject::LowFrequencyUpdate();
    // Cleared on every tick; only FollowPath sets it again, so a unit that follows no path this
    // tick reports no next tile.
    SetNextTile(-1, -1);
    PathFinder* paths = Paths();

    switch (mode) {
        case IDLE:
            if (RTSGameObject* t = SearchForTarget()) {
                SetMode(ENGAGE);
                SetTarget(t);
            } else {
                desired_direction = 90.0f;
                Stop();
            }
            break;
        case MOVE:
            // Arriving in ENGAGE makes the next tick look for an enemy; if there is no target
            // then, Attack falls back to IDLE.
            FollowPathOrEnd(ENGAGE);
            break;
        case PURSUE: {
            RTSGameObject* target = GetTarget();
            if (!target) {
                SetMode(IDLE);
                break;
            }
            // Attacking starts one tile inside the range but ends only beyond the full range, so a
            // target at the edge does not flip the mode every tick. With range 8, pursuit ends at
            // 7 tiles or less, and Attack resumes it beyond 8.
            const float reach = Range() - 1.0f;
            if (DistanceSq(target->Pos()) <= reach * reach && CanSeeTarget()) {
                SetMode(ATTACK);
                break;
            }
            if (!paths) break;
            POINT end{};
            bool keepPath = false;
            if (paths->GetPathDestination(this, &end)) {
                D3DXVECTOR3 d = target->Pos() - D3DXVECTOR3(static_cast<float>(end.x), static_cast<float>(end.y), 0.0f);
                // A target 3 and 2 tiles from the path's end at height 0 gives 9 + 4 = 13 and
                // keeps the path; 4 and 1 give 17 and ask for a new one.
                keepPath = D3DXVec3LengthSq(&d) <= kPursuitSlackSq;
            }
            if (!keepPath) {
                if (!paths->GeneratePath(this, TileOf(target->Pos().x), TileOf(target->Pos().y))) {
                    // No way to the target: the old cursor has gone, so stand
                    // rather than drift on along the old heading.
                    Halt();
                    break;
                }
                paths->Activate(this);
            }
            FollowPathOrEnd(ENGAGE);
            break;
        }
        case PATROL:
        case ATTACK_MOVE:
            if (RTSGameObject* t = SearchForTarget()) {
                SetMode(ENGAGE);
                SetTarget(t);
            } else {
                // Attack-move ends idle; patrol ends engaging.
                FollowPathOrEnd(mode == ATTACK_MOVE ? IDLE : ENGAGE);
            }
            break;
        case ATTACK:
            Attack();
            break;
        case ENGAGE:
            // Looks again on every tick, so a newly found enemy replaces the present target; when
            // none is found the old target stays.
            if (RTSGameObject* t = SearchForTarget()) SetTarget(t);
            Attack();
            break;
        default:
            // A mode read from a file outside 0 .. 6 decides nothing.
            break;
    }
}

void RTSUnit::FollowPathOrEnd(int endMode) {
    if (FollowPath()) return;
    SetMode(endMode);
    // SetMode cancels the path only for IDLE, so an end in ENGAGE needs this call to drop the
    // finished cursor.
    if (PathFinder* paths = Paths()) paths->Cancel(this);
}

bool RTSUnit::FollowPath() {
    PathFinder* paths = Paths();
    POINT next{};
    if (!paths || !paths->GetNextTile(this, &next)) return false;
    SetNextTile(next.x, next.y);

    // Aims at the tile's centre: from (3.5, 3.5) toward tile (4, 4) the vector is (1, 1) and the
    // heading 45 degrees.
    desired_direction = Heading(next.x + 0.5f - position.x, next.y + 0.5f - position.y);
    const float gap = HeadingGap(desired_direction, direction);
    const LONG ownX = TileOf(position.x), ownY = TileOf(position.y);
    // Not null here, because Paths has already found its path finder in this level.
    RTSGameLevel* level = GetLevel();
    const bool blocked = level->GetTileStatus(static_cast<unsigned short>(next.x), static_cast<unsigned short>(next.y)) &&
                         !(next.x == ownX && next.y == ownY);
    const TypeInfo* info = GetTypeInfo();
    // Standing still returns true as well, so the path survives and a unit waiting for a busy tile
    // tries again next tick.
    if (gap >= kStandingGap || blocked || !info) {
        Halt();
    } else {
        // Slows with the heading gap and reaches zero at 60 degrees, where turning on the spot
        // takes over. A gap of 30 with speed 10 gives 0.5 x 10 x 0.1 = 0.5 tiles per second.
        float speed = (1.0f - gap * kOneSixtieth) * static_cast<float>(info->speed) * 0.1f;
        SetLocalVelocity(speed, 0, 0);
    }
    return true;
}

// Leaves the mode alone while the target is in range and in sight, so ENGAGE stays ENGAGE and goes
// on searching.
void RTSUnit::Attack() {
    RTSGameObject* target = GetTarget();
    if (!target) {
        SetMode(IDLE);
        return;
    }
    const float range = Range();
    if (DistanceSq(target->Pos()) > range * range || !CanSeeTarget()) {
        SetMode(PURSUE);
        return;
    }
    desired_direction = Heading(target->Pos().x - position.x, target->Pos().y - position.y);
    Halt();
}

void RTSUnit::SetMode(int newMode) {
    mode = std::clamp(newMode, static_cast<int>(IDLE), static_cast<int>(ENGAGE));
    if (mode == IDLE) {
        if (PathFinder* paths = Paths()) paths->Cancel(this);
    } else if (mode == MOVE || mode == PATROL) {
        SetTarget(nullptr);
    }
}

void RTSUnit::AssignedToSquadron(RTSSquadron* s) { squadron = s ? s->id : -1; }

// Fills the tile even when it returns false, with -1 for both coordinates.
bool RTSUnit::GetNextTile(POINT& tile) const {
    tile.x = next_tile_x;
    tile.y = next_tile_y;
    return next_tile_x >= 0 || next_tile_y >= 0;
}

float RTSUnit::DistanceSq(const D3DXVECTOR3& point) const {
    D3DXVECTOR3 d = point - position;
    return D3DXVec3LengthSq(&d);
}

// Zero for a unit without type information.
float RTSUnit::Range() const {
    const TypeInfo* info = GetTypeInfo();
    return info ? static_cast<float>(info->weapon.range) : 0.0f;
}
