// Every stored record through its one field list: random values written, read
// and written again give the same bytes and the same record, a short read
// fails, and a stored Boolean other than 0 or -1 reads as true.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "input/KeyAccessTable.h"
#include "input/KeyMap.h"
#include "model/Convert_V1.h"
#include "model/EventRecords.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "model/PanVol_Class.h"
#include "model/TempoChangeClass.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "output/FXRecords.h"
#include "output/OutputFX.h"
#include "platform/files/FieldList.h"
#include "project/ProjectFile.h"
#include "project/ProjectSections.h"
#include "model/ChannelsListModel.h"

namespace mvr {
namespace {

// Puts each stored record through a round trip by handing different visitors to its one Fields
// list. FieldRandomizer fills a record, the binary writer and reader carry it to bytes and back,
// and FieldDump turns both copies into text for comparison. Both visitors go into arrays and
// nested records until they reach plain values, and treat wrapped Booleans and texts separately.
// The tests at the end compare exact bytes for Booleans and texts, which a round trip alone would
// not pin down.
template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

// Gives every field of a record a random value its stored form can hold.
class FieldRandomizer {
public:
    explicit FieldRandomizer(std::mt19937& g) : g_(g) {}

    template <class T>
    void operator()(T& v) {
        if constexpr (std::is_floating_point_v<T>) {
            // The range gives finite numbers only, and both float and double can hold them.
            v = static_cast<T>(std::uniform_real_distribution<double>(-1e6, 1e6)(g_));
        } else if constexpr (std::is_integral_v<T>) {
            // The generator gives 32 bits, and the cast keeps as many as the field holds.
            v = static_cast<T>(g_());
        } else if constexpr (IsArray<T>::value) {
            for (auto& e : v) (*this)(e);
        } else {
            Fields(*this, v);
        }
    }
    // Field lists pass wrappers such as io::Bool16 as temporaries, which cannot bind to the T& of
    // the general overload, so they arrive here by value and write through to the field.
    template <class T>
    void operator()(io::Bool16<T> b) {
        const bool set = (g_() & 1) != 0;
        if constexpr (std::is_same_v<T, bool>) b.v = set;
        else b.v = set ? std::int16_t{-1} : std::int16_t{0};
    }
    // The length runs from 0 to 39 characters, so empty texts occur too.
    void operator()(io::Text16 t) { t.v = Text(g_() % 40); }
    // Fills the field exactly. A shorter text is stored with blanks after it, and the bytes would
    // no longer show where it ended.
    void operator()(io::FixedText t) { t.v = Text(static_cast<std::size_t>(t.n)); }

private:
    // Printable characters, with a few outside ASCII that the single-byte code page holds.
    std::string Text(std::size_t n) {
        // The last three are UTF-8 characters of two, three and two bytes. Text counts characters,
        // not bytes, so n of them still fit a field of n single-byte characters.
        static const std::vector<std::string> kChars = {"a", "Z", "0", " ", "~", "\xC3\xA9", "\xE2\x82\xAC", "\xC3\x9F"};
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += kChars[g_() % kChars.size()];
        return s;
    }
    // Held by reference so that each round's new randomizer carries on the sequence; a copy would
    // give every round the same values.
    std::mt19937& g_;
};

// Each field's value as text (floats by their bits), for comparing two records
// field by field apart from the stored form.
class FieldDump {
public:
    std::vector<std::string> values;

    template <class T>
    void operator()(T& v) {
        if constexpr (std::is_same_v<T, float>) {
            // Comparing bits catches any change, where to_string on the float itself would round
            // to six decimals.
            values.push_back("f" + std::to_string(std::bit_cast<std::uint32_t>(v)));
        } else if constexpr (std::is_same_v<T, double>) {
            values.push_back("d" + std::to_string(std::bit_cast<std::uint64_t>(v)));
        } else if constexpr (std::is_integral_v<T>) {
            values.push_back(std::to_string(static_cast<std::int64_t>(v)));
        } else if constexpr (IsArray<T>::value) {
            for (auto& e : v) (*this)(e);
        } else {
            Fields(*this, v);
        }
    }
    template <class T>
    void operator()(io::Bool16<T> b) {
        values.push_back("b" + std::to_string(static_cast<int>(b.v)));
    }
    void operator()(io::Text16 t) { values.push_back("t" + t.v); }
    void operator()(io::FixedText t) { values.push_back("x" + t.v); }
};

template <class R>
std::vector<std::string> Dump(R& r) {
    FieldDump d;
    Fields(d, r);
    return d.values;
}

template <class R>
std::string Bytes(const R& r) {
    io::BinaryWriter w;
    io::WriteFields(w, r);
    return w.Take();
}

template <class R>
class RecordFieldsTest : public ::testing::Test {};

using StoredRecords = ::testing::Types<
    ChannelEvent, NoteData, QChordData, EventBlock, MCEventData, AudioClipData, ChannelEventV1, NoteDataV1,
    QChordDataV1, MCData, MCChannelData, BarsData, FXReverbRecord, FXChorusRecord, FXFlangerRecord, FXEchoRecord,
    FXDistortionRecord, FXEnableRecord, PanVolPoint, TempoChangeRecord, KeyAssignRecord, ChannelRecord, MarkRecord,
    OutputChannelRecord, ProjectSectionEntry, KeyAccessEntry, ChannelsListEntry, EventsEditorSettingsHead, GlobalVariablesRecord>;
// The test below runs once for each type listed, so a new stored record is covered by adding it to
// StoredRecords.
TYPED_TEST_SUITE(RecordFieldsTest, StoredRecords);

TYPED_TEST(RecordFieldsTest, RandomValuesComeBackAsTheSameBytesAndTheSameRecord) {
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 g(20261213);
    for (int round = 0; round < 50; ++round) {
        TypeParam first{};
        FieldRandomizer random(g);
        Fields(random, first);
        const std::string bytes = Bytes(first);
        // A record with counted texts grows with them, so RecordBytes is only its lower limit; the
        // others must match it exactly.
        if constexpr (!io::HasCountedTexts<TypeParam>()) {
            ASSERT_EQ(static_cast<std::int64_t>(bytes.size()), io::RecordBytes<TypeParam>());
        } else {
            ASSERT_GE(static_cast<std::int64_t>(bytes.size()), io::RecordBytes<TypeParam>());
        }

        io::BinaryReader r(bytes);
        TypeParam second{};
        io::ReadFields(r, second);
        ASSERT_TRUE(r.Ok());
        EXPECT_TRUE(r.AtEnd());
        // The bytes alone are not enough: a field cut short on writing would give equal bytes both
        // times, but a different value here.
        EXPECT_EQ(Dump(second), Dump(first)) << "round " << round;
        EXPECT_EQ(Bytes(second), bytes) << "round " << round;

        // One byte short: the reader fails.
        io::BinaryReader shortReader(bytes.substr(0, bytes.size() - 1));
        TypeParam partial{};
        io::ReadFields(shortReader, partial);
        EXPECT_FALSE(shortReader.Ok());
    }
}

// A record of one 16-bit Boolean of each kind between two plain fields.
struct BooleanProbe {
    // The plain fields on both sides show whether a Boolean took more or fewer than its two bytes.
    std::int16_t Before = 0;
    std::int16_t Flag = 0;
    bool Switch = false;
    std::int16_t After = 0;
};
template <class IO>
constexpr void Fields(IO& f, BooleanProbe& p) {
    f(p.Before);
    f(io::Bool16{p.Flag});
    f(io::Bool16{p.Switch});
    f(p.After);
}
// Four fields of two bytes each: the bool also takes 16 bits when stored.
static_assert(io::RecordBytes<BooleanProbe>() == 8);

TEST(FieldListTest, AnyNonZeroBooleanReadsAsTrueAndIsWrittenAsMinusOne) {
    // The low byte of -32768 is zero, so a reader that looked at that byte alone would take it for
    // false.
    for (const std::int16_t stored : {1, 20, 255, -2, 32767, -32768, -1}) {
        SCOPED_TRACE(stored);
        io::BinaryWriter w;
        for (const std::int16_t v : {std::int16_t{7}, stored, stored, std::int16_t{9}}) w.WriteInt16(v);
        io::BinaryReader r(w.Data());
        const auto p = io::ReadFields<BooleanProbe>(r);
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(p.Before, 7);
        EXPECT_EQ(p.Flag, -1);
        EXPECT_TRUE(p.Switch);
        EXPECT_EQ(p.After, 9);
        // Both Booleans come out as FF FF whatever was stored. The length of 8 is needed because
        // the literal contains zero bytes and would otherwise end at the first one.
        EXPECT_EQ(Bytes(p), std::string("\x07\x00\xFF\xFF\xFF\xFF\x09\x00", 8));
    }
    io::BinaryReader zero(std::string(8, '\0'));
    const auto p = io::ReadFields<BooleanProbe>(zero);
    EXPECT_EQ(p.Flag, 0);
    EXPECT_FALSE(p.Switch);
}

TEST(FieldListTest, TextsAreCountedOrFilledWithBlanks) {
    ProjectSectionEntry e{"Tempo", 1234, 2};
    // Two bytes of count, five of text and two 32-bit numbers make 15 bytes; 1234 is 0x04D2,
    // stored low byte first as D2 04 00 00.
    EXPECT_EQ(Bytes(e), std::string("\x05\x00Tempo\xD2\x04\x00\x00\x02\x00\x00\x00", 15));
    ChannelRecord c;
    c.Name = "Piano";
    const std::string bytes = Bytes(c);
    // The name starts at byte 4 of the record and has no count, only blanks up to its full length.
    EXPECT_EQ(bytes.substr(4, kChannelNameLength), "Piano" + std::string(kChannelNameLength - 5, ' '));
    // A name longer than its field is cut.
    c.Name = std::string(kChannelNameLength + 7, 'x');
    // The record keeps its size, so the fields after the name stay where a reader expects them.
    EXPECT_EQ(static_cast<std::int64_t>(Bytes(c).size()), io::RecordBytes<ChannelRecord>());
}

}  // namespace
}  // namespace mvr
