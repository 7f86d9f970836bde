// A small read-only XML element view over pugixml, shaped the way the SVG
// reader walks a document: names, text content, attributes looked up without
// regard to case, attribute removal, and element children in document order.
#pragma once

#include "core/object.h"

#include <string>
#include <vector>

namespace pugi {
class xml_document;
}

class c_XMLDocument;

// One element of a parsed document. It keeps the whole document alive, so an
// element taken from a document stays valid after the document handle is
// dropped.
class c_XMLElement : public c_Object {
public:
    c_XMLElement(Ref<c_XMLDocument> document, void* node);

    // The element name exactly as written ("rect", "inkscape:label" ...).
    std::string p_Name() const;
    // The text content: every text and CDATA piece inside the element,
    // nested elements included, in document order.
    std::string p_Value() const;
    // The value of the first attribute whose name equals `name` ignoring
    // ASCII case; "" when there is none.
    std::string p_GetAttribute(const std::string& name) const;
    bool p_HasAttribute(const std::string& name) const;
    // Removes every attribute whose name equals `name` ignoring ASCII case.
    void p_RemoveAttribute(const std::string& name);
    // Element children in document order (text, comments and processing
    // instructions are left out).
    std::vector<Ref<c_XMLElement>> p_Children() const;

private:
    Ref<c_XMLDocument> m_document;
    void* m_node;  // pugi::xml_node_struct*, owned by the document
};

class c_XMLDocument : public c_Object {
public:
    c_XMLDocument();
    ~c_XMLDocument() override;

    // Parses a text. On success the root element is returned; on failure
    // (not XML, truncated, no root element) null is returned and `error`
    // tells why, with the byte offset where reading stopped.
    static Ref<c_XMLElement> m_Parse(const std::string& text, std::string* error = nullptr);

    pugi::xml_document& p_Doc() { return *m_doc; }

private:
    pugi::xml_document* m_doc;
};
