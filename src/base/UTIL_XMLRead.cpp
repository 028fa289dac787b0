/*
 * Scans a document kept as one string for a named element and hands back its content, raw or
 * converted by a type prefix. SetXMLString has to come first, as it stores the text that every
 * read walks through; HasMasterTag has to be set before the root is stripped. ReadElement strips
 * the root if asked to, then takes tag after tag from NextTag until the matching closing tag.
 * Stripping changes the stored text for good, so it is done once and remembered in a flag.
 */
#include "base/UTIL_XMLRead.h"

#include "base/TextRoutines.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {
namespace {

void Refuse(const char* member, const char* complaint) {
    ui::MsgBox(std::string(member) + "\r\n" + complaint, ui::Buttons::OK, ui::Icon::None);
}

bool StartsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

std::string XML_Unescape(const std::string& text) {
    std::string s = ReplaceAll(text, "&amp;", "&");
    s = ReplaceAll(std::move(s), "&lt;", "<");
    s = ReplaceAll(std::move(s), "&gt;", ">");
    s = ReplaceAll(std::move(s), "&apos;", "'");
    return ReplaceAll(std::move(s), "&quot;", "\"");
}

std::string Get_FirstWord(const std::string& text) {
    const auto blank = text.find(' ');
    return blank == std::string::npos ? text : text.substr(0, blank);
}

void UTIL_XMLRead::SetXMLString(const std::string& wString) {
    if (textSet_) {
        Refuse("UTIL_XMLRead::SetXMLString (Property)", "Xml string already set");
        return;
    }
    std::string s;
    s.reserve(wString.size());
    for (char c : wString)
        if (c != '\r' && c != '\n') s.push_back(c);
    const auto open = s.find("<?");
    if (open != std::string::npos) {
        // The search starts behind the "<?", so that its question mark cannot serve as part of the
        // closing "?>" as well.
        const auto close = s.find("?>", open + 2);
        if (close != std::string::npos) {
            const std::string declaration = s.substr(open, close + 2 - open);
            s = ReplaceAll(std::move(s), declaration, "");
        }
    }
    text_ = std::move(s);
    textSet_ = true;
}

void UTIL_XMLRead::SetHasMasterTag(bool vNewValue) {
    if (masterTagRemoved_) {
        Refuse("UTIL_XMLRead::HasMasterTag (Property)", "Can't set property after master tag was removed");
        return;
    }
    hasMasterTag_ = vNewValue;
}

std::string UTIL_XMLRead::MasterTag() {
    if (!textSet_) {
        Refuse("UTIL_XMLRead::MasterTag", "Set XML string first");
        return {};
    }
    if (!masterTagRemoved_) RemoveMasterTag();
    return masterTag_;
}

// From "<root a><t>x</t></root>" this keeps "root a" as the master tag and "<t>x</t>" as the text.
// The flag is set even when no tag was found, so a second call cannot strip an inner element.
void UTIL_XMLRead::RemoveMasterTag() {
    const auto lt = text_.find('<');
    if (lt != std::string::npos) {
        const auto gt = text_.find('>', lt + 1);
        if (gt != std::string::npos) masterTag_ = text::TrimBlanks(std::string_view(text_).substr(lt + 1, gt - lt - 1));
    }
    const auto firstGt = text_.find('>');
    if (firstGt != std::string::npos) text_.erase(0, firstGt + 1);
    const auto lastClose = text_.rfind("</");
    if (lastClose != std::string::npos) text_.erase(lastClose);
    masterTagRemoved_ = true;
}

UTIL_XMLRead::Tag UTIL_XMLRead::NextTag(std::size_t& pos) const {
    Tag tag;
    const auto lt = text_.find('<', pos);
    if (lt == std::string::npos) return tag;
    tag.Start = lt;
    std::size_t inner = lt + 1;
    if (inner < text_.size() && text_[inner] == '/') {
        tag.Closing = true;
        ++inner;
    }
    const auto gt = text_.find('>', inner);
    // An unfinished tag returns with an empty Text, which tells ReadElement to stop, and leaves
    // `pos` where it was.
    if (gt == std::string::npos) return tag;
    tag.Text = CollapseSpaces(text_.substr(inner, gt - inner));
    tag.SelfClosing = !tag.Text.empty() && tag.Text.back() == '/';
    pos = gt + 1;
    return tag;
}

// `begun` marks that the wanted opening tag was met, and `nesting` counts the open elements of
// that name. In "<a><a>1</a></a>" the count goes 1, 2, 1, 0, so the content of "a" is "<a>1</a>"
// and not the part up to the first closing tag.
bool UTIL_XMLRead::ReadElement(const std::string& ElementName, XMLValue& Value, const XMLValue& DefaultValue,
                               bool IsXMLString) {
    if (hasMasterTag_ && !masterTagRemoved_) RemoveMasterTag();
    const std::string wanted = text::ToLower(text::TrimBlanks(ElementName));
    // A closing tag carries no attributes, so it is compared with the name alone, while the
    // opening tag must match the whole text.
    const std::string wantedWord = Get_FirstWord(wanted);

    std::size_t pos = 0;
    bool begun = false;
    std::size_t contentStart = 0;
    std::int64_t nesting = 0;
    for (;;) {
        const Tag tag = NextTag(pos);
        if (tag.Text.empty() || tag.SelfClosing) break;
        const std::string lower = text::ToLower(tag.Text);
        if (!tag.Closing) {
            if (!begun && lower == wanted) {
                begun = true;
                contentStart = pos;
                nesting = 1;
            } else if (begun && Get_FirstWord(lower) == wantedWord) {
                ++nesting;
            }
            continue;
        }
        // The order of the tests matters: the count goes down only for a closing tag of the wanted
        // name after the element has begun.
        if (!begun || lower != wantedWord || --nesting > 0) continue;

        const std::string content = text_.substr(contentStart, tag.Start - contentStart);
        if (IsXMLString || !ReadElementType) {
            Value = content;
            return true;
        }
        // Seven characters cover the longest prefix, "float: ". Only the prefix is matched in
        // lower case; the value is cut from the original content.
        const std::string head = text::ToLower(content.substr(0, 7));
        // Entities are resolved only for "str: " values; content returned as raw text keeps them.
        if (StartsWith(head, "str: ")) Value = XML_Unescape(content.substr(5));
        else if (StartsWith(head, "int: ")) Value = LeadingNumber(content.substr(5));
        else if (StartsWith(head, "float: ")) Value = LeadingNumber(content.substr(7));
        else if (StartsWith(head, "bool: ")) Value = text::ToLower(text::TrimBlanks(content.substr(6))) == "true";
        return true;
    }
    Value = DefaultValue;
    return false;
}

}  // namespace mvr
