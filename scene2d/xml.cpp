/*
 * Wraps pugixml so that callers hold counted elements instead of raw nodes. m_Parse loads the text
 * into a document object and returns its root; p_Children then makes wrappers on demand, each
 * sharing the same document reference. Nodes travel as untyped pointers and are turned back by
 * nodeOf, so a node pointer is only good while its document lives. Two wrappers of one node see
 * the same tree, so an attribute removed through one is gone for both.
 */
#include "scene2d/xml.h"

#include <pugixml.hpp>

namespace {

// Folds only A to Z, so other bytes, such as those of UTF-8 names, must match exactly. The final
// length test rejects a mere prefix: "fill" against "fill-rule" stops at 4 of 9 characters.
bool sameNameIgnoringCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] != '\0'; ++i) {
        if (i >= b.size()) return false;
        char ca = a[i], cb = b[i];
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    return i == b.size();
}

pugi::xml_node nodeOf(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }

// Walks the subtree in document order without recursion, so an element
// nested thousands of levels deep cannot exhaust the stack.
void collectText(const pugi::xml_node& root, std::string& out) {
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            out += node.value();
        } else if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) node = node.parent();
        // Back at the root the subtree is finished. This test must come before the step to the
        // next sibling, or the walk would run on into text that follows the root element.
        if (node == root) break;
        node = node.next_sibling();
    }
}

}  // namespace

c_XMLElement::c_XMLElement(Ref<c_XMLDocument> document, void* node) : m_document(std::move(document)), m_node(node) {}

std::string c_XMLElement::p_Name() const { return nodeOf(m_node).name(); }

std::string c_XMLElement::p_Value() const {
    std::string out;
    collectText(nodeOf(m_node), out);
    return out;
}

// An attribute that is present but empty also gives ""; p_HasAttribute tells the two cases apart.
std::string c_XMLElement::p_GetAttribute(const std::string& name) const {
    for (pugi::xml_attribute a = nodeOf(m_node).first_attribute(); a; a = a.next_attribute())
        if (sameNameIgnoringCase(a.name(), name)) return a.value();
    return "";
}

bool c_XMLElement::p_HasAttribute(const std::string& name) const {
    for (pugi::xml_attribute a = nodeOf(m_node).first_attribute(); a; a = a.next_attribute())
        if (sameNameIgnoringCase(a.name(), name)) return true;
    return false;
}

void c_XMLElement::p_RemoveAttribute(const std::string& name) {
    pugi::xml_node node = nodeOf(m_node);
    pugi::xml_attribute a = node.first_attribute();
    while (a) {
        // The successor is fetched first because removing the attribute invalidates its handle.
        pugi::xml_attribute next = a.next_attribute();
        if (sameNameIgnoringCase(a.name(), name)) node.remove_attribute(a);
        a = next;
    }
}

std::vector<Ref<c_XMLElement>> c_XMLElement::p_Children() const {
    std::vector<Ref<c_XMLElement>> out;
    for (pugi::xml_node child = nodeOf(m_node).first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            out.push_back(bb_New<c_XMLElement>(m_document, child.internal_object()));
    return out;
}

c_XMLDocument::c_XMLDocument() : m_doc(new pugi::xml_document) {}

c_XMLDocument::~c_XMLDocument() { delete m_doc; }

// On either failure the local reference is the last one, so the half-built document is freed on
// return.
Ref<c_XMLElement> c_XMLDocument::m_Parse(const std::string& text, std::string* error) {
    auto doc = bb_New<c_XMLDocument>();
    // No entity expansion beyond the five predefined ones, no DOCTYPE
    // processing: pugixml never fetches anything from outside.
    pugi::xml_parse_result res =
        doc->p_Doc().load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!res) {
        if (error) *error = std::string(res.description()) + " at offset " + std::to_string(res.offset);
        return nullptr;
    }
    pugi::xml_node root = doc->p_Doc().document_element();
    if (!root) {
        if (error) *error = "no root element";
        return nullptr;
    }
    // The element takes its own reference to doc, which keeps the tree alive once this function's
    // reference is gone.
    return bb_New<c_XMLElement>(doc, root.internal_object());
}
