// Seeded damage to the structure of a good XML document, for the readers of
// saved-game elements: byte damage mostly ends in a parse error, so this
// changes what a parser accepts. Numbers become edge values, non-numbers or
// values taken from elsewhere in the document (ids naming other objects);
// elements are removed, repeated, renamed, moved under another element or
// put out of order; attributes go missing. Now and then the printed text is
// byte-damaged as well.
//
//   std::mt19937 rng(seed);
//   std::string text = xmldamage::DamagedText(good, rng);
#pragma once

#include "tests/support/Mutation.h"

#include <tinyxml.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace xmldamage {

// What a hostile file may hold where a number belongs.
inline const char* const kHostileValues[] = {
    "0",     "-1",    "1",     "2",     "2147483647", "-2147483648", "4294967295", "4294967296", "65535",
    "65536", "1e30",  "-1e30", "1e39",  "-1e39",      "3.4e38",      "1e-45",      "nan",        "inf",
    "-inf",  "",      "x",     "0.5",   "-0.5",       "7",           "31",         "32",         "1e308"};

inline size_t Pick(std::mt19937& rng, size_t bound) {
    return bound ? std::uniform_int_distribution<size_t>(0, bound - 1)(rng) : 0;
}

inline void Collect(TiXmlElement* element, std::vector<TiXmlElement*>& out) {
    out.push_back(element);
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        Collect(child, out);
}

inline bool Inside(const TiXmlNode* node, const TiXmlNode* ancestor) {
    for (; node; node = node->Parent())
        if (node == ancestor) return true;
    return false;
}

// One to three damages to the elements under root; root itself keeps its
// name and its place, so the reader under test is still the one called.
// Values taken from elsewhere come from anywhere under donor.
inline void Damage(TiXmlElement* root, std::mt19937& rng, TiXmlElement* donor) {
    const int count = 1 + static_cast<int>(Pick(rng, 3));
    for (int k = 0; k < count; ++k) {
        std::vector<TiXmlElement*> all;
        Collect(root, all);
        TiXmlElement* element = all[Pick(rng, all.size())];
        const bool isRoot = element == root;
        switch (Pick(rng, 8)) {
        case 0:
        case 1: {  // a value becomes an edge value, or one from elsewhere
            std::vector<TiXmlAttribute*> attributes, everywhere;
            for (TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) attributes.push_back(a);
            std::vector<TiXmlElement*> donors;
            Collect(donor, donors);
            for (TiXmlElement* e : donors)
                for (TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) everywhere.push_back(a);
            if (attributes.empty()) break;
            TiXmlAttribute* target = attributes[Pick(rng, attributes.size())];
            if (Pick(rng, 3) == 0)
                target->SetValue(everywhere[Pick(rng, everywhere.size())]->Value());
            else
                target->SetValue(kHostileValues[Pick(rng, std::size(kHostileValues))]);
            break;
        }
        case 2: {  // an attribute goes missing
            TiXmlAttribute* a = element->FirstAttribute();
            for (size_t skip = Pick(rng, 4); a && a->Next() && skip; --skip) a = a->Next();
            if (a) element->RemoveAttribute(std::string(a->Name()).c_str());
            break;
        }
        case 3:  // an element goes missing
            if (!isRoot) element->Parent()->RemoveChild(element);
            break;
        case 4:  // an element twice
            if (!isRoot) element->Parent()->InsertAfterChild(element, *element);
            break;
        case 5:  // an element under another name from the document
            if (!isRoot) element->SetValue(all[Pick(rng, all.size())]->Value());
            break;
        case 6: {  // an element nested under another one
            TiXmlElement* host = all[Pick(rng, all.size())];
            if (isRoot || Inside(host, element)) break;
            host->InsertEndChild(*element);
            element->Parent()->RemoveChild(element);
            break;
        }
        default: {  // an element moved to the front of its siblings
            TiXmlNode* parent = element->Parent();
            if (isRoot || parent->FirstChild() == element) break;
            parent->InsertBeforeChild(parent->FirstChild(), *element);
            parent->RemoveChild(element);
            break;
        }
        }
    }
}

inline std::string Print(const TiXmlNode& node) {
    TiXmlPrinter printer;
    node.Accept(&printer);
    return printer.CStr();
}

// The good document with the element of the given name (the document's own
// root when null) damaged; one time in four its text is byte-damaged too.
inline std::string DamagedText(const std::string& good, std::mt19937& rng, const char* rootName = nullptr) {
    TiXmlDocument doc;
    doc.Parse(good.c_str());
    TiXmlElement* root = doc.RootElement();
    if (root && rootName) {
        std::vector<TiXmlElement*> all;
        Collect(root, all);
        root = nullptr;
        for (TiXmlElement* e : all)
            if (std::string(e->Value()) == rootName) root = e;
    }
    if (root) Damage(root, rng, doc.RootElement());
    std::string text = Print(doc);
    if (Pick(rng, 4) == 0) {
        const testsupport::Bytes bytes(text.begin(), text.end());
        const testsupport::Bytes damaged = testsupport::Mutate(bytes, rng);
        text.assign(damaged.begin(), damaged.end());
    }
    return text;
}

}  // namespace xmldamage
