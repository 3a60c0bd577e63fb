/*
 * Reads element names, text, child presence and line numbers off libxml2 nodes for the pattern
 * reader. Each function looks only at the node it is given and the nodes below it. Only
 * xmlElementName takes a caller's buffer, which it uses when a prefix has to be joined to the
 * name.
 */
#include "VeltranePatterns/Source/XML/XMLNodes.hpp"

#include <cstdint>

namespace VeltranePatterns {

namespace {

// A null content pointer counts as blank, like text made only of spaces, tabs and line breaks.
bool isBlank(const xmlChar* text) {
    if (text == nullptr) {
        return true;
    }
    for (; *text != 0; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') {
            return false;
        }
    }
    return true;
}

// Walks depth first, so text in nested elements comes in document order; comments, processing
// instructions and entity references fall to the default case and add nothing.
void appendText(const xmlNode* node, std::string& text) {
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        switch (child->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (child->content != nullptr) {
                text += reinterpret_cast<const char*>(child->content);
            }
            break;
        case XML_ELEMENT_NODE:
            appendText(child, text);
            break;
        default:
            break;
        }
    }
}

} // namespace

std::string_view xmlElementName(const xmlNode* node, std::string& buffer) {
    if (node == nullptr || node->type != XML_ELEMENT_NODE || node->name == nullptr) {
        return {};
    }
    const char* name = reinterpret_cast<const char*>(node->name);
    // Without a prefix, the view points into the node's own name, so it lasts only as long as the
    // node.
    if (node->ns == nullptr || node->ns->prefix == nullptr) {
        return name;
    }
    buffer = reinterpret_cast<const char*>(node->ns->prefix);
    buffer += ':';
    buffer += name;
    return buffer;
}

std::string xmlTextContent(const xmlNode* node) {
    std::string text;
    appendText(node, text);
    return text;
}

bool xmlHasChildNodes(const xmlNode* node) {
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        // Any child that is not a text node counts, even a comment or CDATA holding only white
        // space.
        if (child->type != XML_TEXT_NODE || !isBlank(child->content)) {
            return true;
        }
    }
    return false;
}

long xmlLineOf(const xmlNode* node) {
    constexpr unsigned short bigLine = 65535;
    if (node == nullptr) {
        return 0;
    }
    if (node->line != bigLine) {
        return node->line;
    }
    // libxml2 keeps lines from 65535 on only for text nodes, and there as the
    // line on which the text ends: the element's own line is that of its first
    // text child less the line breaks in that text.
    const xmlNode* first = node->children;
    if (first != nullptr && first->type == XML_TEXT_NODE && first->line == bigLine &&
        first->psvi != nullptr) {
        long line = static_cast<long>(reinterpret_cast<std::intptr_t>(first->psvi));
        for (const xmlChar* c = first->content; c != nullptr && *c != 0; ++c) {
            line -= *c == '\n' ? 1 : 0;
        }
        return line;
    }
    if (first != nullptr && first->type == XML_ELEMENT_NODE) {
        return xmlLineOf(first);
    }
    // The last fallback is libxml2's own lookup.
    return xmlGetLineNo(node);
}

} // namespace VeltranePatterns
