// The four unit-definition files, and the names and paths that tie them to
// the meshes and pictures.
#include "tools/datagen/ObjectTypes.h"

#include <tinyxml.h>

#include <cctype>
#include <cmath>

namespace datagen {

namespace {

std::string Lower(const char* text) {
    std::string s = text;
    // tolower is undefined for negative values other than EOF, so a plain char has to pass through
    // unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The model and the thumbnail of a type share this stem: key "human" and suffix "Tank" give
// "human_tank".
std::string Stem(const SideInfo& side, const RoleInfo& role) { return std::string(side.key) + "_" + Lower(role.suffix); }

// lround takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int Round(float v) { return static_cast<int>(std::lround(v)); }

const char* ElementName(Kind kind) {
    switch (kind) {
        case Kind::Unit: return "Tessarandel_Unit";
        case Kind::Mine: return "Tessarandel_Mine";
        default: return "Tessarandel_Building";
    }
}

// Linking hands the new element to its parent, which deletes it with the rest of the tree. The
// returned pointer is borrowed, for adding attributes or further children.
TiXmlElement* Child(TiXmlElement* parent, const char* name) {
    auto* child = new TiXmlElement(name);
    parent->LinkEndChild(child);
    return child;
}

void AddPath(TiXmlElement* parent, const char* name, const std::string& path) {
    Child(parent, name)->SetAttribute("path", path.c_str());
}

// Builds the whole element of one type. Nothing owns the result until the caller links it into a
// document.
TiXmlElement* TypeElement(const SideInfo& side, const RoleInfo& role) {
    auto* element = new TiXmlElement(ElementName(role.kind));
    element->SetAttribute("name", TypeName(side, role).c_str());
    element->SetAttribute("side", side.number);
    AddPath(element, "model_path", ModelPath(side, role));
    if (role.role == Role::Artillery) AddPath(element, "texture_path", CamoTexturePath(side));
    AddPath(element, "thumbnail_path", ThumbnailPath(side, role));

    TiXmlElement* dimensions = Child(element, "dimensions");
    dimensions->SetAttribute("x", role.x);
    dimensions->SetAttribute("y", role.y);
    dimensions->SetAttribute("z", role.z);

    // Hit points, speed and damage go through StatsFor, so the side's factors apply to them. The
    // other numbers come straight from the role and are equal for all sides.
    TypeStats stats = StatsFor(side, role);
    TiXmlElement* s = Child(element, "stats");
    s->SetAttribute("hp", stats.hp);
    s->SetAttribute("speed", stats.speed);
    s->SetAttribute("sight", role.sight);
    s->SetAttribute("buildtime", role.buildtime);
    s->SetAttribute("resource_cost", role.resourceCost);
    s->SetAttribute("mining_rate", role.miningRate);
    s->SetAttribute("resource_storage", role.resourceStorage);

    // A role that is not armed gets no weapon element at all, rather than one filled with zeros.
    if (role.armed) {
        TiXmlElement* weapon = Child(element, "weapon");
        weapon->SetAttribute("fire_type", side.fireType);
        weapon->SetAttribute("fire_rate", role.fireRate);
        weapon->SetAttribute("fire_damage", stats.fireDamage);
        weapon->SetAttribute("fire_speed", role.fireSpeed);
        weapon->SetAttribute("range", role.range);
        if (role.turret) Child(weapon, "turret_subset")->SetAttribute("subset", 1);
    }
    return element;
}

// One list of pairs of type names, each pair an element with two attributes.
template <size_t N>
void AppendLinks(TiXmlDocument* doc, const SideInfo& side, const char* listName, const char* elementName,
                 const char* fromAttribute, const char* toAttribute, const RoleLink (&links)[N]) {
    // The list becomes a child of the document itself, next to the unit list and not inside it.
    auto* list = new TiXmlElement(listName);
    doc->LinkEndChild(list);
    for (const RoleLink& link : links) {
        TiXmlElement* e = Child(list, elementName);
        // Both ends are written with TypeName, the same function that fills the "name" attribute
        // in TypeElement. The links refer to types by that text, so the two must keep using one
        // spelling.
        e->SetAttribute(fromAttribute, TypeName(side, RoleOf(link.from)).c_str());
        e->SetAttribute(toAttribute, TypeName(side, RoleOf(link.to)).c_str());
    }
}

bool GenerateUnitDefinitions(const Output& out) {
    bool ok = true;
    // The &= does not short-circuit: after a failed write the remaining sides are still written,
    // and the result is false.
    for (const SideInfo& side : kSides) ok &= out.WriteText(UnitDataPath(side), UnitDefinitionsText(side));
    return ok;
}

}  // namespace

std::string TypeName(const SideInfo& side, const RoleInfo& role) { return std::string(side.name) + " " + role.suffix; }
std::string ModelPath(const SideInfo& side, const RoleInfo& role) { return "data\\models\\" + Stem(side, role) + ".X"; }
std::string ThumbnailPath(const SideInfo& side, const RoleInfo& role) {
    return "data\\artwork\\thumbnails\\" + Stem(side, role) + ".dds";
}
std::string HullTexturePath(const SideInfo& side) { return std::string("data\\artwork\\") + side.key + "_hull.dds"; }
std::string TrimTexturePath(const SideInfo& side) { return std::string("data\\artwork\\") + side.key + "_trim.dds"; }
std::string CamoTexturePath(const SideInfo& side) { return std::string("data\\artwork\\") + side.key + "_camo.dds"; }
std::string UnitDataPath(const SideInfo& side) { return std::string("data\\") + side.key + "_unit_data.xml"; }

// Linear search through the role table. A role that is not in it yields the first entry, so the
// returned reference is valid in either case.
const RoleInfo& RoleOf(Role role) {
    for (const RoleInfo& info : kRoles)
        if (info.role == role) return info;
    return kRoles[0];
}

TypeStats StatsFor(const SideInfo& side, const RoleInfo& role) {
    // Buildings are the same for every side; the side's trade-offs are in its army.
    if (role.kind != Kind::Unit) return {role.hp, role.speed, role.fireDamage};
    // Each product is rounded to the nearest whole number: 150 hit points with a factor of 1.25
    // make 187.5, stored as 188.
    return {Round(static_cast<float>(role.hp) * side.hpFactor), Round(static_cast<float>(role.speed) * side.speedFactor),
            Round(static_cast<float>(role.fireDamage) * side.damageFactor)};
}

// Builds the document in memory in a fixed order: declaration, comment, unit list, then the two
// link lists. The document owns everything linked into it and frees it on return, after the
// printer has turned it into text.
std::string UnitDefinitionsText(const SideInfo& side) {
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    doc.LinkEndChild(new TiXmlComment((std::string(" ") + side.name + " side: types, what they build, what they need ").c_str()));

    auto* list = new TiXmlElement("Tessarandel_Unit_List");
    doc.LinkEndChild(list);
    for (const RoleInfo& role : kRoles) list->LinkEndChild(TypeElement(side, role));

    AppendLinks(&doc, side, "Tessarandel_Construction_Bindings", "Construction_Binding", "constructor",
                "constructible", kConstructs);
    AppendLinks(&doc, side, "Tessarandel_Building_Dependencies", "Building_Dependency", "building", "dependency",
                kNeeds);

    TiXmlPrinter printer;
    printer.SetIndent("    ");
    doc.Accept(&printer);
    return printer.Str();
}

DATAGEN_GENERATOR("unit_definitions", GenerateUnitDefinitions);

}  // namespace datagen
