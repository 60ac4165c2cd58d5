// Reading paragraphs from XML into the scroll list.
#include "gui/TextScroller.h"

#include "engine/Logger.h"
#include "engine/XmlFile.h"
#include "platform/crt.h"

#include <tinyxml.h>

// Keeps paragraphs and list elements in step: a paragraph's index in the vector is also its
// element's id, so the two are cleared together and appended together. The file overload empties
// the list, parses the file and hands the root element to the node overload, which does the
// appending.
TextScroller::TextScroller(GUIManager* manager) : ScrollListWnd(manager) {
    orientation = VERTICAL;
    UpdateButtonPositions();
}

TextScroller::~TextScroller() = default;

void TextScroller::Clear() {
    paragraphs.clear();
    ScrollListWnd::Clear();
}

bool TextScroller::LoadText(TiXmlNode* node) {
    if (!node || node->ValueStr() != "TextScroller") {
        Logger::OutputLine("TextScroller::LoadText() : no TextScroller node");
        return false;
    }
    for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (!child->ToElement() || child->ValueStr() != "Paragraph") continue;
        const TiXmlNode* first = child->FirstChild();
        const TiXmlText* textNode = first ? first->ToText() : nullptr;
        // A Paragraph whose first child is not text still gets an element, with an empty string,
        // so the numbering has no gap.
        paragraphs.push_back(textNode ? textNode->ValueStr() : std::string());
        GUIWindow* element = AddElement(paragraphs.back().c_str(), static_cast<unsigned long>(paragraphs.size() - 1));
        if (!element) continue;
        element->backgroundColour = 0;
        element->textColour = PARAGRAPH_COLOUR;
    }
    return true;
}

bool TextScroller::LoadText(const char* fileName) {
    paragraphs.clear();
    // Emptied before the file is opened, so a failed load leaves an empty list instead of the old
    // text.
    Clear();
    const char* name = fileName ? fileName : "";
    TiXmlDocument doc;
    platform::GameFile file = platform::OpenDataFile(name, "rb");
    if (!file || !xmlfile::Load(doc, file.get(), name)) {
        Logger::OutputLineF("TextScroller::LoadText(%s) : ERROR opening file", name);
        return false;
    }
    TiXmlElement* root = doc.FirstChildElement("TextScroller");
    if (!root) {
        Logger::OutputLineF("TextScroller::LoadText(%s) : no TextScroller node", name);
        return false;
    }
    return LoadText(root);
}
