// The RIFF chunk reader: the table it builds from SoundFont and WAV files, the
// chunk search, the data reads, the dump, and files whose sizes lie.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/SoundFontBuilder.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/RiffParserClass.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

using io::RiffParserClass;

std::string Chunk(const std::string& id, const std::string& body, std::int64_t size = -1) {
    io::BinaryWriter w;
    w.WriteBytes(id);
    w.WriteUInt32(static_cast<std::uint32_t>(size < 0 ? static_cast<std::int64_t>(body.size()) : size));
    w.WriteBytes(body);
    if (body.size() % 2 != 0) w.WriteByte(0);
    return w.Take();
}
std::string List(const std::string& kind, const std::string& type, const std::string& body) {
    return Chunk(kind, type + body);
}

struct Parsed {
    std::string bytes;  // outlives the parser's reads
    RiffParserClass riff;
    explicit Parsed(std::string b) : bytes(std::move(b)) {
        riff.OpenMemory(bytes);
        riff.ParseFile();
    }
    std::string Id(int i) const { return std::string(riff.Chunk(i).Id()); }
};

TEST(RiffParser, ASoundFontGivesItsChunkTree) {
    SfSample s;
    s.data = SineCycles(100, 2);
    Parsed p(BuildSoundFont("Tree", {s}, {{"piano", 0, 0, {SfZone{0}}}}));
    const RiffParserClass& r = p.riff;
    ASSERT_GT(r.LastChunkIndex(), 10);

    EXPECT_EQ(p.Id(0), "RIFF");
    EXPECT_EQ(r.Chunk(0).Type(), "sfbk");
    EXPECT_EQ(r.Chunk(0).Level, -1);
    EXPECT_EQ(r.Chunk(0).OwnerChunkI, -1);
    EXPECT_EQ(r.Chunk(0).DataPos, 9);  // 1-based, right after the header
    EXPECT_EQ(r.Chunk(0).DataSize, static_cast<std::int32_t>(p.bytes.size()) - 8);

    std::vector<std::string> lists;
    for (int i = 1; i <= r.LastChunkIndex(); ++i) {
        const auto& c = r.Chunk(i);
        if (c.Id() == "LIST") {
            lists.emplace_back(c.Type());
            EXPECT_EQ(c.Level, 0);
            EXPECT_EQ(c.OwnerChunkI, 0);
        } else {
            EXPECT_EQ(c.Level, 1) << p.Id(i);
            EXPECT_EQ(p.Id(c.OwnerChunkI), "LIST");
            EXPECT_EQ(c.Type(), std::string(4, '\0'));  // only containers have a type
        }
    }
    EXPECT_EQ(lists, (std::vector<std::string>{"INFO", "sdta", "pdta"}));

    const std::int32_t pdta = r.FindChunk(0, "LIST", "pdta", RiffParserClass::kAnywhere);
    const std::int32_t phdr = r.FindChunk(0, "phdr", "", RiffParserClass::kAnywhere);
    const std::int32_t info = r.FindChunk(0, "LIST", "INFO", RiffParserClass::kAnywhere);
    const std::int32_t inam = r.FindChunk(0, "INAM", "", RiffParserClass::kAnywhere);
    ASSERT_GE(pdta, 0);
    ASSERT_GE(inam, 0);
    EXPECT_EQ(r.Chunk(phdr).OwnerChunkI, pdta);
    EXPECT_EQ(r.Chunk(inam).OwnerChunkI, info);
    EXPECT_EQ(r.Chunk(phdr).DataSize, 2 * 38);
    // Inside a chunk at any depth, but a top-level chunk is never found through -1.
    EXPECT_EQ(r.FindChunk(0, "phdr", "", pdta), phdr);
    EXPECT_EQ(r.FindChunk(0, "phdr", "", 0), phdr);
    EXPECT_EQ(r.FindChunk(0, "phdr", "", info), -1);
    EXPECT_EQ(r.FindChunk(0, "RIFF", "", -1), -1);
    EXPECT_EQ(r.FindChunk(phdr + 1, "phdr", "", RiffParserClass::kAnywhere), -1);
    // A type of one to three characters matches nothing; an identifier is cut to four.
    EXPECT_EQ(r.FindChunk(0, "LIST", "pdt", RiffParserClass::kAnywhere), -1);
    EXPECT_EQ(r.FindChunk(0, "phdrXYZ", "", RiffParserClass::kAnywhere), phdr);
    EXPECT_EQ(r.FindChunk(0, "phd", "", RiffParserClass::kAnywhere), -1);

    std::string id, type;
    std::int32_t owner = 0, size = 0;
    ASSERT_TRUE(r.GetChunkInfo(pdta, id, type, owner, size));
    EXPECT_EQ(id, "LIST");
    EXPECT_EQ(type, "pdta");
    EXPECT_EQ(owner, 0);
    EXPECT_FALSE(r.GetChunkInfo(r.LastChunkIndex() + 1, id, type, owner, size));

    // The title as stored, with its terminating NULs.
    std::string title = "untouched";
    p.riff.ReadData(inam, title, -1);
    EXPECT_EQ(title, std::string("Tree\0\0", 6));
    std::vector<std::uint8_t> head;
    p.riff.ReadData_BytesArray(phdr, head, 5);
    EXPECT_EQ(std::string(head.begin(), head.end()), "piano");
    p.riff.ReadData(inam, title, 0);  // nothing to read: the text stays
    EXPECT_EQ(title, std::string("Tree\0\0", 6));
}

TEST(RiffParser, PaddingAndContainersEndingTogether) {
    // An odd chunk, then a LIST that ends exactly where the RIFF ends, then a
    // chunk after both.
    const std::string inner = List("LIST", "abcd", Chunk("odd1", "xyz") + Chunk("next", "ab"));
    const std::string bytes = List("RIFF", "TEST", inner) + Chunk("tail", "tt");
    Parsed p(bytes);
    ASSERT_EQ(p.riff.LastChunkIndex(), 4);
    EXPECT_EQ(p.Id(2), "odd1");
    EXPECT_EQ(p.riff.Chunk(2).DataSize, 3);
    EXPECT_EQ(p.riff.Chunk(2).PaddedSize, 4);
    EXPECT_EQ(p.Id(3), "next");
    EXPECT_EQ(p.riff.Chunk(3).DataPos, p.riff.Chunk(2).DataPos + 4 + 8);
    EXPECT_EQ(p.riff.Chunk(3).OwnerChunkI, 1);
    EXPECT_EQ(p.Id(4), "tail");
    EXPECT_EQ(p.riff.Chunk(4).OwnerChunkI, -1);
    EXPECT_EQ(p.riff.Chunk(4).Level, -1);
    // A read longer than the chunk goes on into the next bytes, up to the file's end.
    std::string s;
    p.riff.ReadData(4, s, 100);
    EXPECT_EQ(s, "tt");
    p.riff.ReadData(3, s, 6);
    EXPECT_EQ(s, std::string("ab") + "tail");
}

TEST(RiffParser, TheDumpShowsTheTree) {
    SfSample s;
    s.data = SineCycles(100, 2);
    Parsed p(BuildSoundFont("Dump", {s}, {{"piano", 0, 0, {SfZone{0}}}}));
    TempDir dir;
    ASSERT_TRUE(p.riff.Print_ParsedData(dir / "indent.txt", false));
    ASSERT_TRUE(p.riff.Print_ParsedData(dir / "order.txt", true));
    const std::string indent = dir.Read("indent.txt");
    const std::string order = dir.Read("order.txt");
    EXPECT_EQ(indent.substr(0, indent.find("<ifil>") + 8),
              "RIFF   'sfbk' \r\n    LIST   'INFO' \r\n        <ifil>\r\n");
    EXPECT_EQ(order.substr(0, order.find("<ifil>") + 8), "0 RIFF   'sfbk' \r\n1 LIST   'INFO' \r\n2 <ifil>\r\n");
}

TEST(RiffParser, FilesThatAreNoRiffOrTooShort) {
    for (const std::string& bytes : {std::string(), std::string("R")}) {
        Parsed p(bytes);
        EXPECT_EQ(p.riff.LastChunkIndex(), -1);
        EXPECT_EQ(p.riff.FindChunk(0, "RIFF", "", RiffParserClass::kAnywhere), -1);
    }
    // A first chunk that is not RIFF is the only record.
    Parsed notRiff(Chunk("JUNK", "abcd") + Chunk("data", "ab"));
    ASSERT_EQ(notRiff.riff.LastChunkIndex(), 0);
    EXPECT_EQ(notRiff.Id(0), "JUNK");
    // Two to seven bytes after the last chunk are no header.
    Parsed trailing(List("RIFF", "WAVE", Chunk("fmt ", "1234")) + "abcde");
    EXPECT_EQ(trailing.riff.LastChunkIndex(), 1);
}

TEST(RiffParser, SizesThatLieAreBounded) {
    // A negative size would walk backwards for ever: the walk stops before it.
    {
        std::string body = Chunk("fmt ", "1234") + Chunk("bad!", "") + Chunk("data", "ab");
        body.replace(4 + 8 + 4, 4, std::string("\xF0\xFF\xFF\xFF", 4));
        Parsed p(List("RIFF", "WAVE", body));
        ASSERT_EQ(p.riff.LastChunkIndex(), 1);
        EXPECT_EQ(p.Id(1), "fmt ");
    }
    // A truncated WAV file keeps its data chunk, cut to the bytes there are.
    {
        const std::string full = List("RIFF", "WAVE", Chunk("fmt ", std::string(16, 'f')) + Chunk("data", std::string(1000, 'd')));
        Parsed p(full.substr(0, full.size() - 600));
        const std::int32_t data = p.riff.FindChunk(0, "data", "", 0);
        ASSERT_GE(data, 0);
        EXPECT_EQ(p.riff.Chunk(data).DeclaredSize, 1000);
        EXPECT_EQ(p.riff.Chunk(data).DataSize, 400);
        EXPECT_TRUE(p.riff.Chunk(data).Truncated());
        EXPECT_EQ(p.riff.Chunk(0).DataSize, static_cast<std::int32_t>(full.size()) - 600 - 8);
        std::string s;
        p.riff.ReadData(data, s, -1);
        EXPECT_EQ(s, std::string(400, 'd'));
    }
    // A list ending in bytes too few for a header: they are skipped, and the walk
    // goes on after the list.
    {
        Parsed p(List("RIFF", "TEST", List("LIST", "abcd", Chunk("in  ", "12") + "12345") + Chunk("next", "zz")));
        ASSERT_EQ(p.riff.LastChunkIndex(), 3);
        EXPECT_EQ(p.Id(2), "in  ");
        EXPECT_EQ(p.Id(3), "next");
        EXPECT_EQ(p.riff.Chunk(3).OwnerChunkI, 0);
    }
    // A size near 2^31 is cut to its container: the chunk after the container is
    // still found, and nothing is read past the end.
    {
        std::string body = Chunk("huge", "0123456789");
        body.replace(4, 4, std::string("\xF0\xFF\xFF\x7F", 4));
        Parsed p(List("RIFF", "TEST", List("LIST", "abcd", body) + Chunk("last", "zz")));
        const std::int32_t huge = p.riff.FindChunk(0, "huge", "", RiffParserClass::kAnywhere);
        ASSERT_GE(huge, 0);
        EXPECT_EQ(p.riff.Chunk(huge).DataSize, 10);
        EXPECT_EQ(p.riff.Chunk(huge).DeclaredSize, 0x7FFFFFF0);
        EXPECT_GE(p.riff.FindChunk(0, "last", "", 0), 0);
        std::vector<std::uint8_t> bytes;
        p.riff.ReadData_BytesArray(huge, bytes, 0x7FFFFFFF);
        EXPECT_EQ(bytes.size(), p.bytes.size() - static_cast<std::size_t>(p.riff.Chunk(huge).DataPos - 1));
    }
}

TEST(RiffParser, ReadsFilesAndTheirDataAfterTheWalk) {
    TempDir dir;
    dir.Write("Sound.WAV", List("RIFF", "WAVE", Chunk("data", "abcdef")));
    RiffParserClass riff;
    EXPECT_FALSE(riff.OpenFile(dir / "missing.wav"));
    ASSERT_TRUE(riff.OpenFile(dir / "sound.wav"));  // found without regard to case
    riff.ParseFile();
    const std::int32_t data = riff.FindChunk(0, "data", "", 0);
    ASSERT_EQ(data, 1);
    EXPECT_EQ(riff.GetChunkDataPos(data), 21);
    std::string s;
    riff.ReadData(data, s, -1);
    EXPECT_EQ(s, "abcdef");
    riff.CloseFile();
    // The table outlives the file; its data does not.
    EXPECT_EQ(riff.FindChunk(0, "data", "", 0), 1);
    s = "kept";
    riff.ReadData(data, s, -1);
    EXPECT_EQ(s, "kept");
}

}  // namespace
}  // namespace mvr::test
