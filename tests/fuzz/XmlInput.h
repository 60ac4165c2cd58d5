// For the targets of XML readers: the input parsed as the game parses its XML
// files, and a mutator that, half the time, damages the document's structure
// (tests/support/XmlDamage.h) instead of its bytes, since byte damage mostly
// ends in a parse error. A target opts in with
//
//   extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
//       return fuzzsupport::MutateXml(data, size, maxSize, seed);
//   }
#pragma once

#include "engine/XmlFile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/XmlDamage.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace fuzzsupport {

// Parses the bytes through the game's XML door, written to the file first as
// the game has them; false when it refuses them. The parser itself reads past
// the end of some texts that the door refuses, so nothing else parses input.
inline bool ParseXmlAs(const char* path, const uint8_t* data, size_t size, TiXmlDocument& doc) {
    WriteInput(path, data, size);
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    const bool read = xmlfile::Load(doc, file, path);
    std::fclose(file);
    return read;
}

inline bool ParseXml(const uint8_t* data, size_t size, TiXmlDocument& doc) {
    return ParseXmlAs("fuzz.xml", data, size, doc);
}

// The input parsed and its first node handed to an element's reader, as the
// saved-game reader hands over its nodes; false when the text is refused or
// the reader throws its text (which the saved-game reader catches).
template <typename Read>
bool ReadElement(const uint8_t* data, size_t size, Read read) {
    TiXmlDocument doc;
    if (!ParseXml(data, size, doc)) return false;
    try {
        read(doc.FirstChild());
    } catch (const char*) {
        return false;
    }
    return true;
}

inline size_t MutateXml(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    std::mt19937 rng(seed);
    if (rng() % 2) return LLVMFuzzerMutate(data, size, maxSize);
    // Through the game's door: the parser reads past the end of text that
    // the door refuses (a reference or a character cut off at the end).
    TiXmlDocument doc;
    TiXmlElement* root = ParseXmlAs("fuzz-mutator.xml", data, size, doc) ? doc.RootElement() : nullptr;
    if (!root) return LLVMFuzzerMutate(data, size, maxSize);
    xmldamage::Damage(root, rng, root);
    const std::string text = xmldamage::Print(doc);
    if (text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

}  // namespace fuzzsupport
