#pragma once
// Pulls the text of named elements out of a small XML document held in one
// string. Not a general XML parser: it knows opening, closing and self-closing
// tags, an optional root element (the master tag) and one leading declaration,
// compares element names without regard to case and compares a tag with
// attributes by its whole text. The main window reads the video-tutorial
// descriptions with it, the SoundFont rebuild tool its job file:
//
//     UTIL_XMLRead xml;
//     xml.SetHasMasterTag(true);
//     xml.ReadElementType = false;
//     xml.SetXMLString(document);
//     UTIL_XMLRead::XMLValue title;
//     xml.ReadElement("title", title, std::string(), false);
//
// One object serves one document: it is given its text once and read any number
// of times; each read scans the text from its start. A document that is not well
// formed raises nothing: the element is not found and the caller gets its default.

#include <cstdint>
#include <string>
#include <variant>

namespace mvr {

class UTIL_XMLRead {
public:
    // What an element reads as: its text, or with typed values a number or a Boolean.
    using XMLValue = std::variant<std::string, double, bool>;

    // While true, an element's text that starts "str: ", "int: ", "float: " or
    // "bool: " (any case) is read as that type.
    bool ReadElementType = true;

    // Stores the document without its carriage returns and line feeds, and
    // without its leading declaration (every copy of it). A second text is
    // refused with a message and the first stays.
    void SetXMLString(const std::string& wString);

    // Whether the document is wrapped in one root element, which the first
    // ReadElement strips. Writing is refused with a message once it was stripped.
    bool HasMasterTag() const { return hasMasterTag_; }
    void SetHasMasterTag(bool vNewValue);

    // The text of the root element's opening tag. Reading it strips the root if
    // that has not happened yet, whatever HasMasterTag says; before SetXMLString
    // it is refused with a message and gives an empty text.
    std::string MasterTag();

    // Finds the element (its name trimmed, any case; a name with attributes
    // matches a tag with the same text) and stores its content in Value: as
    // text when IsXMLString or typed values are off, else by its typed prefix
    // (content without one leaves Value as it was). Not found: Value takes
    // DefaultValue and the result is false.
    bool ReadElement(const std::string& ElementName, XMLValue& Value, const XMLValue& DefaultValue, bool IsXMLString);

private:
    struct Tag {
        std::string Text;          // trimmed, blank runs collapsed; empty: no further tag
        bool Closing = false;
        bool SelfClosing = false;
        std::size_t Start = 0;     // index of its "<"
    };
    // The next tag at or after `pos`, which moves past its ">".
    Tag NextTag(std::size_t& pos) const;
    void RemoveMasterTag();

    std::string text_;
    bool textSet_ = false;
    bool hasMasterTag_ = false;
    bool masterTagRemoved_ = false;
    std::string masterTag_;
};

// "&amp;", "&lt;", "&gt;", "&apos;" and "&quot;" replaced in this order, each
// everywhere and case-sensitively (so an escaped "&amp;lt;" ends as "<").
std::string XML_Unescape(const std::string& text);
// The text before its first blank; the whole text without one.
std::string Get_FirstWord(const std::string& text);

}  // namespace mvr
