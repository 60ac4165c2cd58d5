// What every saved-game reader and writer of the game shares: the guard
// each reader opens with (the node must carry the expected name and be an
// element; the two texts are thrown as given, constant strings that the
// saved-game reader catches; a null node counts as one of another name), and
// object ids as unsigned decimal text.
#pragma once

#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

inline TiXmlElement* SavedElement(TiXmlNode* node, const char* name, const char* notThatNode,
                                  const char* notAnElement) {
    if (!node || std::strcmp(node->Value(), name) != 0) throw notThatNode;
    TiXmlElement* element = node->ToElement();
    if (!element) throw notAnElement;
    return element;
}

// A missing or malformed value keeps the field; one past the last usable id
// reads as 0, no object.
inline void ReadSavedId(const TiXmlElement* element, const char* name, unsigned int* field) {
    const char* text = element->Attribute(name);
    if (!text) return;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || text[0] == '-') return;
    *field = value < UINT_MAX ? static_cast<unsigned int>(value) : 0;
}

inline void WriteSavedId(TiXmlElement* element, const char* name, unsigned int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    element->SetAttribute(name, text);
}
