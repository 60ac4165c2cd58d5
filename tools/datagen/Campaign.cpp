// The campaign file of the data set.
#include "tools/datagen/Campaign.h"

#include <tinyxml.h>

namespace datagen {

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. The order here is the order of the missions in the file.
const std::vector<CampaignMission>& CampaignMissions() {
    // Each goal reads class, player, amount, type: {"stored_resource", 0, 4000, "success"} is won
    // by player 0 at 4000 in store. CampaignFileText writes a mission's name, file, briefing and
    // goals; the third value ("small" or "large") and the last list do not reach the XML. An entry
    // in that last list may leave out its final value, which then takes the member's default.
    static const std::vector<CampaignMission> missions = {
        {"Mission 1: First Light",
         "mission_1.sav",
         "small",
         {"Commander, welcome to the small valley of Kessra. You have landed with your headquarters,",
          "two scouts and 400 units of Energium, and nothing more: the rest is yours to build.",
          "",
          "Our survey drones found Energium in the hollows just east of your landing site.",
          "Build a mine on that field. Your stores hold 3000 units and a mine adds 500; when the",
          "tanks fill, build a depot beside your headquarters, and gather 4000 units in store.",
          "",
          "A Robot outpost holds the far corner of the valley. It has been quiet since we arrived:",
          "its machines guard their own ground and have shown no interest in ours. Leave them be.",
          "",
          "Lose your headquarters and every other building, and the mission is over."},
         {{"stored_resource", 0, 4000, "success"}, {"destroy_all_buildings", 0, 0, "failure"}},
         {{1, 0, false, false, 0, 400, false}, {2, 1, true, false, 0, 800}}},
        {"Mission 2: Iron Fence",
         "mission_2.sav",
         "small",
         {"The Robots of Kessra have woken. Their outpost has begun to build, and its patrols",
          "now cross the valley floor. They will not share the Energium with us, and they will",
          "not wait.",
          "",
          "Your task is simple to say and hard to do: tear down every Robot building in the",
          "valley. Their factory turns out scouts and tanks once it is running, so strike",
          "before it grows.",
          "",
          "Build a second mine, keep your factory turning out tanks, and send them in together",
          "as a squadron. If every one of your buildings falls, we pull you out."},
         {{"destroy_all_buildings", 1, 0, "success"}, {"destroy_all_buildings", 0, 0, "failure"}},
         {{1, 0, false, false, 2, 1500}, {2, 1, true, true, 2, 1500}}},
        {"Mission 3: Two Fronts",
         "mission_3.sav",
         "large",
         {"Beyond the valley lies the great basin of Oruun, where the richest Energium of the",
          "region ringed the old lake. Two powers hold it now: the Pirates in the south-east and",
          "the Zombie hordes in the north-east.",
          "",
          "Both will come for you. Hold your ground in the south-west, build a force that can",
          "fight on two fronts, and destroy every building and every unit of both.",
          "",
          "This is the last battle of the campaign. If your base is lost, so is Oruun."},
         {{"destroy_all_buildings", 1, 0, "success"},
          {"destroy_all_units", 1, 0, "success"},
          {"destroy_all_buildings", 2, 0, "success"},
          {"destroy_all_units", 2, 0, "success"},
          {"destroy_all_buildings", 0, 0, "failure"}},
         {{1, 0, false, false, 3, 2500}, {3, 1, true, true, 1, 1500}, {4, 3, true, true, 1, 1500}}},
    };
    return missions;
}

// The vector is returned by value, but its pointers refer to string literals, so they stay valid
// after it is gone. Each string becomes one Paragraph.
std::vector<const char*> CampaignEndMessage() {
    return {"Oruun is ours. The Pirates have fled over the mountains and the hordes are dust on the lake bed.",
            "The Energium flows home, and your name goes with it. Well done, Commander."};
}

namespace {

// Builds the element that briefings and the end message share, with one Paragraph for each string
// in the given order. The result is not yet part of a document: the caller owns it until it links
// it under a parent.
TiXmlElement* TextScroller(const std::vector<const char*>& paragraphs) {
    TiXmlElement* scroller = new TiXmlElement("TextScroller");
    for (const char* text : paragraphs) {
        TiXmlElement* paragraph = new TiXmlElement("Paragraph");
        // LinkEndChild takes over the node it is given, so these nodes must come from new and must
        // not be deleted here; the finished tree frees them.
        paragraph->LinkEndChild(new TiXmlText(text));
        scroller->LinkEndChild(paragraph);
    }
    return scroller;
}

// The result of WriteText is passed on, so a failed write is reported to whoever runs the
// generator.
bool GenerateCampaign(const Output& out) {
    // The first piece is made a std::string so that + joins text; two plain character pointers
    // cannot be added.
    return out.WriteText(std::string("data\\campaign\\") + kCampaignName + ".xml", CampaignFileText());
}

}  // namespace

// Builds the whole document in memory and returns it as text without touching the disk;
// GenerateCampaign does the writing. Nodes are linked in the order they are to appear: the
// declaration, then the root with its missions, then the end message.
std::string CampaignFileText() {
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement* root = new TiXmlElement("Tessarandel_Campaign");
    root->SetAttribute("name", kCampaignTitle);
    doc.LinkEndChild(root);
    for (const CampaignMission& mission : CampaignMissions()) {
        TiXmlElement* element = new TiXmlElement("Campaign_Mission");
        element->SetAttribute("name", mission.name);
        element->SetAttribute("file", mission.file);
        TiXmlElement* briefing = new TiXmlElement("Briefing");
        briefing->LinkEndChild(TextScroller(mission.briefing));
        element->LinkEndChild(briefing);
        for (const CampaignGoal& goal : mission.goals) {
            TiXmlElement* g = new TiXmlElement("Goal");
            g->SetAttribute("class", goal.goalClass);
            g->SetAttribute("player", goal.player);
            // A zero amount is left out rather than written as 0. The stored_resource goal gets
            // amount="4000", while a destroy_all_buildings goal with 0 has no such attribute. The
            // player is written even when it is 0, as that names the first player.
            if (goal.amount) g->SetAttribute("amount", goal.amount);
            g->SetAttribute("type", goal.type);
            element->LinkEndChild(g);
        }
        root->LinkEndChild(element);
    }
    // Linked after the loop so that it follows the last mission inside the root.
    TiXmlElement* end = new TiXmlElement("Campaign_End_Message");
    end->LinkEndChild(TextScroller(CampaignEndMessage()));
    root->LinkEndChild(end);
    // The printer gathers the text while it walks the tree. The returned string is a copy, so it
    // outlives both the printer and the document, which frees its linked nodes on return.
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.Str();
}

// GenerateCampaign sits in an unnamed namespace and cannot be called by name from other sources,
// so it is handed over here under the name "campaign".
DATAGEN_GENERATOR("campaign", GenerateCampaign);

}  // namespace datagen
