// A vertical scroll list of paragraphs read from a TextScroller element:
//
//   <TextScroller>
//     <Paragraph>First line of the briefing.</Paragraph>
//     <Paragraph>Second line.</Paragraph>
//   </TextScroller>
//
// Each Paragraph becomes one element (id k shows paragraph k), a transparent
// window with translucent yellow text; other children are skipped.
#pragma once

#include "gui/ScrollListWnd.h"

#include <string>
#include <vector>

class TiXmlNode;

class TextScroller : public ScrollListWnd {
public:
    static constexpr DWORD PARAGRAPH_COLOUR = 0xc8aaaa00;

    explicit TextScroller(GUIManager* manager);
    ~TextScroller() override;

    void Clear() override;

    // Appends the paragraphs of a TextScroller element (ids go on from those
    // already there); false, logged, for a node of another name.
    bool LoadText(TiXmlNode* node);
    // Empties the list, then reads the file's first top-level TextScroller element.
    bool LoadText(const char* fileName);

    std::vector<std::string> paragraphs;
};
