// The XML element reader and the small general routines beside it.

#include <gtest/gtest.h>

#include "base/UTIL_XMLRead.h"
#include "base/Utilities.h"
#include "support/RecordingUi.h"

using namespace mvr;

namespace {

using XMLValue = UTIL_XMLRead::XMLValue;

struct XMLReadTest : ::testing::Test {
    test::RecordingUi ui;

    // Reads one element of a document as the program's callers do: a master tag,
    // typed values as asked, an empty default.
    static XMLValue Read(const std::string& doc, const std::string& element, bool typed = false, bool* found = nullptr,
                         bool masterTag = true) {
        UTIL_XMLRead xml;
        xml.SetHasMasterTag(masterTag);
        xml.ReadElementType = typed;
        xml.SetXMLString(doc);
        XMLValue v = std::string("unchanged");
        const bool ok = xml.ReadElement(element, v, std::string(), false);
        if (found) *found = ok;
        return v;
    }
    static std::string Text(const XMLValue& v) { return std::get<std::string>(v); }
};

TEST_F(XMLReadTest, ReadsAnElementOfATutorialDescription) {
    const std::string doc =
        "<?xml version=\"1.0\"?>\r\n<video>\r\n  <title>First steps</title>\r\n  <Description>Play\r\n a key</Description>\r\n"
        "  <index>3</index>\r\n</video>\r\n";
    EXPECT_EQ(Text(Read(doc, "title")), "First steps");
    EXPECT_EQ(Text(Read(doc, " DESCRIPTION ")), "Play a key");  // any case; line breaks are gone
    bool found = true;
    EXPECT_EQ(Text(Read(doc, "category", false, &found)), "");
    EXPECT_FALSE(found);
}

TEST_F(XMLReadTest, NestedAndSelfNamedElementsAndAttributes) {
    // Found nested as well as at the top level, the first match wins.
    EXPECT_EQ(Text(Read("<r><a><title>inner</title></a><title>outer</title></r>", "title")), "inner");
    // An element holding one of its own name gives its whole content.
    EXPECT_EQ(Text(Read("<r><b>x<b>y</b>z</b></r>", "b")), "x<b>y</b>z");
    // A tag with attributes matches the same tag text only, blank runs and case aside.
    const std::string doc = "<r><ITEM  id=2>two</item><item>plain</item></r>";
    EXPECT_EQ(Text(Read(doc, "item id=2")), "two");
    EXPECT_EQ(Text(Read(doc, "item")), "plain");
    bool found = true;
    Read("<r><ITEM  id=2>two</item></r>", "item", false, &found);
    EXPECT_FALSE(found);
}

TEST_F(XMLReadTest, ASelfClosingTagOrABrokenDocumentEndsTheSearch) {
    bool found = true;
    for (const char* doc : {"<r><br/><title>t</title></r>", "<r><title>a<x /></title></r>", "<r><title>open</r>",
                            "<r><title>cut", "<r>< ><title>t</title></r>", "<r><title>t</title"}) {
        EXPECT_EQ(Text(Read(doc, "title", false, &found)), "") << doc;
        EXPECT_FALSE(found) << doc;
    }
}

TEST_F(XMLReadTest, TypedValuesByTheirPrefixes) {
    const auto typed = [](const std::string& content) { return Read("<r><v>" + content + "</v></r>", "v", true); };
    EXPECT_EQ(std::get<double>(typed("INT: 12abc")), 12.0);
    EXPECT_EQ(std::get<double>(typed("float: 2.5")), 2.5);
    EXPECT_EQ(std::get<double>(typed("int: x")), 0.0);
    EXPECT_EQ(std::get<bool>(typed("bool: TRUE   ")), true);
    EXPECT_EQ(std::get<bool>(typed("bool: yes")), false);
    EXPECT_EQ(std::get<std::string>(typed("str: a &amp;lt; b")), "a < b");
    // Without the blank after the colon there is no prefix: the value stays and the read succeeds.
    bool found = false;
    EXPECT_EQ(Text(Read("<r><v>int:12</v></r>", "v", true, &found)), "unchanged");
    EXPECT_TRUE(found);
    // In raw mode an entity stays as written.
    EXPECT_EQ(Text(Read("<r><v>str: a &amp; b</v></r>", "v")), "str: a &amp; b");
}

TEST_F(XMLReadTest, TheDeclarationIsRemovedEverywhereAndTheRootOnce) {
    UTIL_XMLRead xml;
    xml.ReadElementType = false;
    xml.SetXMLString("<?xml v?><job a=\"1\"><Input>in<?xml v?>.sf2</Input></job>");
    EXPECT_EQ(xml.MasterTag(), "job a=\"1\"");  // reading it strips the root, master flag or not
    XMLValue v;
    EXPECT_TRUE(xml.ReadElement("input", v, std::string(), false));
    EXPECT_EQ(Text(v), "in.sf2");
    xml.SetHasMasterTag(true);
    xml.SetXMLString("<other/>");
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{
                              "UTIL_XMLRead::HasMasterTag (Property)\r\nCan't set property after master tag was removed",
                              "UTIL_XMLRead::SetXMLString (Property)\r\nXml string already set"}));
    EXPECT_FALSE(xml.HasMasterTag());
    EXPECT_TRUE(xml.ReadElement("input", v, std::string(), false));
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::None);
    EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::OK);

    UTIL_XMLRead empty;
    EXPECT_EQ(empty.MasterTag(), "");
    EXPECT_EQ(ui.messages.back().text, "UTIL_XMLRead::MasterTag\r\nSet XML string first");
    XMLValue d = std::string("before");
    EXPECT_FALSE(empty.ReadElement("x", d, std::string("default"), false));
    EXPECT_EQ(Text(d), "default");
}

TEST(XMLRoutines, UnescapeFirstWordAndPaths) {
    EXPECT_EQ(XML_Unescape("&amp;lt; &gt;&apos;&quot; &AMP;"), "< >'\" &AMP;");
    EXPECT_EQ(Get_FirstWord("item id=2"), "item");
    EXPECT_EQ(Get_FirstWord("single"), "single");
    EXPECT_EQ(Get_PathNoExtension("c:\\my.dir\\file"), "c:\\my.dir\\file");
    EXPECT_EQ(Get_PathNoExtension("c:\\dir\\song.mid.bak"), "c:\\dir\\song");
    EXPECT_EQ(Get_PathNoExtension(".hidden"), "");
    EXPECT_EQ(Get_PathNoExtension("a/b.c/d"), "a/b.c/d");  // a slash separates folders too
    EXPECT_EQ(Get_PathNoExtension("/home/u/my.videos/lesson.videodemo"), "/home/u/my.videos/lesson");
    EXPECT_EQ(Get_PathDir("/home/u/a.videodemo"), "/home/u/");
    EXPECT_EQ(Get_PathDir("c:\\a/b\\c.txt"), "c:\\a/b\\");
    EXPECT_EQ(Get_PathFileName("/home/u/a.mp4"), "a.mp4");
    EXPECT_EQ(Get_PathDir("name.txt"), "name.txt");
    EXPECT_EQ(Get_PathDir("c:\\a\\b.txt"), "c:\\a\\");
    EXPECT_EQ(Get_PathFileName("c:\\a\\"), "");
    EXPECT_EQ(Get_PathFileName("c:\\a\\b.txt"), "b.txt");
}

TEST(XMLRoutines, FileNamesNumbersAndWords) {
    EXPECT_EQ(Make_ValidFileName("  a:b  "), "a b");
    EXPECT_EQ(Make_ValidFileName("   "), "");
    // Letters that Windows-1252 cannot hold stay: the file system takes them.
    EXPECT_EQ(Make_ValidFileName("x\ty?\xC3\xBF\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD"),
              "x y  \xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD");
    EXPECT_EQ(Make_ValidFileName(" Бас: мягкий "), "Бас  мягкий");
    for (double v : {-5.0, 5.0, 50.0}) EXPECT_EQ(Clamp_Double(v, 10.0, 0.0), 0.0);
    EXPECT_EQ(Clamp_Double(-1.0, 0.0, 1.0), 0.0);
    EXPECT_EQ(Clamp_Double(0.25, 0.0, 1.0), 0.25);
    EXPECT_EQ(Max_Long(-3, -7), -3);
    EXPECT_EQ(Max_Long(4, 4), 4);
    EXPECT_EQ(MakeWord(60, 100), 60 + 100 * 256);
    EXPECT_EQ(MakeWord(0, -128), -32768);
    EXPECT_THROW(MakeWord(0, 128), std::overflow_error);
}

}  // namespace
