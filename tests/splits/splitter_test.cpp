// SPDX-License-Identifier: GPL-3.0-or-later
// The search and the splitting rules on a small root table of our own.
#include <gtest/gtest.h>

#include "tools/splits/splitter.h"

namespace splits {
namespace {

const char* const kRoots[] = {
    "k\t口\t口\t251\tN\t-\t-\t",
    "j\t日\t日\t2511\tN\t-\t-\t",
    "l\t囗\t囗\t25+1\tP\t-\tE\t",
    "g\t王\t王\t1121\tN\t-\t-\t",
    "g\t龶\t龶\t1121\tP\t-\t-\t",
    "g\t一\t一\t1\tS\t-\t-\t",
    "y\t丶\t丶\t4\tS\t-\t-\t",
    "y\t文\t文\t4134\tC\t-\t-\t",
    "i\t氵\t氵\t441\tP\t-\tL\t",
    "c\t又\t又\t54\tN\t-\t-\t",
    "c\t厶\t厶\t54\tP\t-\t-\t",
    "p\t辶\t辶\t454\tP\t-\tE\t",
    "q\t勹\t勹\t35\tP\t-\tE\t",
    "q\t⺈\t⺈\t35\tP\t-\t-\t",
    "y\t㇏\t㇏\t4\tP\t-\t-\t",
    "r\t白\t白\t32511\tN\t-\t-\t",
    "v\t刀\t刀\t53\tC\t5\t-\t",
    "e\t月\t月\t3511\tN\t-\t-\t",
};

class SplitterTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        for (const char* line : kRoots) ASSERT_TRUE(k_.AddRootLine(line, &error)) << error;
        ASSERT_TRUE(k_.AddComponentLine("台\t厶 口\t54251\t-\t-\tself", {}, &error)) << error;
        ASSERT_TRUE(k_.AddComponentLine("青\t龶 月\t11213511", {}, &error)) << error;
    }
    Outcome Run(char32_t ch, const std::string& strokes, const std::string& code, std::vector<int> radicals = {}) {
        if (!splitter_) splitter_ = std::make_unique<Splitter>(k_);
        CharacterFacts f;
        f.ch = ch;
        f.strokes = strokes;
        f.code = code;
        f.radicals = std::move(radicals);
        return splitter_->Run(f);
    }
    Knowledge k_;
    std::unique_ptr<Splitter> splitter_;
};

TEST_F(SplitterTest, FrameComesFirstAndHoldsWhatIsWrittenBeforeItsLastStroke) {
    // 国: 囗 opens with 丨 𠃍, closes with 一 after 王 and 丶.
    const Outcome o = Run(U'国', "25112141", "lgyi");
    ASSERT_EQ(o.status, Status::kVerified) << o.why;
    EXPECT_EQ(o.chosen.Glyphs(), "囗 王 丶");
}

TEST_F(SplitterTest, IdentificationLetterComesFromLastStrokeAndStructure) {
    // 汉 = 氵 又: a left-side root fixes left-right, the last stroke is a dot: y.
    EXPECT_EQ(Run(U'汉', "44154", "icy").chosen.Glyphs(), "氵 又");
    // The same roots cannot give the top-bottom letter.
    EXPECT_EQ(Run(U'汉', "44154", "icu").status, Status::kNone);
    // 召-like 口 under 刀: 刀 ends a character as a turning stroke, whatever its own last stroke.
    EXPECT_EQ(Run(U'叨', "25153", "kvn").chosen.Glyphs(), "口 刀");
}

TEST_F(SplitterTest, AroundTheWalkTheLastStrokeIsThatOfWhatItHolds) {
    // 这 = 文 辶: the dot of 文 with the "other" structure gives i.
    EXPECT_EQ(Run(U'这', "4134454", "ypi").chosen.Glyphs(), "文 辶");
    // Two roots around 辶 are always "other": the top-bottom letter of that dot is refused.
    EXPECT_EQ(Run(U'这', "4134454", "ypu").status, Status::kNone);
}

TEST_F(SplitterTest, LookAlikesFollowTheRadicalElseThePreference) {
    std::string error;
    ASSERT_TRUE(k_.AddRadicalLine("28\t厶", &error)) << error;
    // 又 and 厶 are written alike on one key: without a radical the first listed wins...
    Outcome o = Run(U'汉', "44154", "icy");
    EXPECT_EQ(o.chosen.Glyphs(), "氵 又");
    EXPECT_TRUE(o.chosen.lookalikeDefault);
    // ...and the character's radical (28) names the other one.
    o = Run(U'汉', "44154", "icy", {28});
    EXPECT_EQ(o.chosen.Glyphs(), "氵 厶");
    EXPECT_FALSE(o.chosen.lookalikeDefault);
}

TEST_F(SplitterTest, TablesRejectUnknownRoots) {
    std::string error;
    EXPECT_FALSE(k_.AddComponentLine("我\t丿 王 乙 丿\t3121534", {}, &error));  // 丿 is no root here
    EXPECT_EQ(error, "unknown root 丿");
    EXPECT_FALSE(k_.AddComponentLine("我\t王\t-", {}, &error));  // no strokes given and none known
    EXPECT_FALSE(k_.AddRadicalLine("28\t丿丿", &error));
    EXPECT_FALSE(k_.AddRadicalLine("x\t厶", &error));
}

TEST_F(SplitterTest, ListedComponentFixesLookAlikes) {
    // 青's top is 龶, not 王, though both are written 一一丨一 on the same key.
    const Outcome o = Run(U'青', "11213511", "gef");
    ASSERT_EQ(o.status, Status::kVerified) << o.why;
    EXPECT_EQ(o.chosen.Glyphs(), "龶 月");
    EXPECT_FALSE(o.chosen.lookalikeDefault);
    // Inside a larger character too (晴 = 日 青).
    EXPECT_EQ(Run(U'晴', "251111213511", "jgeg").chosen.Glyphs(), "日 龶 月");
}

TEST_F(SplitterTest, SelfOnlyComponentServesItsOwnCharacterAndLaterAsASplitCharacter) {
    // 台 = 厶 口 holds for 台 itself...
    const Outcome own = Run(U'台', "54251", "ckf");
    ASSERT_EQ(own.status, Status::kVerified) << own.why;
    EXPECT_EQ(own.chosen.Glyphs(), "厶 口");
    // ...but not inside 治 until 台 has been split and handed over.
    EXPECT_EQ(Run(U'治', "44154251", "ickg").chosen.Glyphs(), "氵 又 口");
    splitter_->AddCharacter("台", own.chosen, "54251");
    EXPECT_EQ(Run(U'治', "44154251", "ickg").chosen.Glyphs(), "氵 厶 口");
    // Another character with 台's strokes does not take its split as a whole.
    EXPECT_EQ(Run(U'叹', "54251", "ckf").chosen.Glyphs(), "又 口");
}

TEST_F(SplitterTest, SplitCharactersWithTheSameStrokesAndKeysCancelOut) {
    // 勺 = 勹 丶 and 久 = ⺈ ㇏ are written alike with the same keys: neither decides 的.
    const Outcome shao = Run(U'勺', "354", "qyi");
    Split jiu = shao.chosen;
    jiu.roots = {k_.Find("⺈"), k_.Find("㇏")};
    splitter_->AddCharacter("勺", shao.chosen, "354");
    splitter_->AddCharacter("久", jiu, "354");
    const Outcome o = Run(U'的', "32511354", "rqyy");
    EXPECT_EQ(o.chosen.Glyphs(), "白 勹 丶");
    EXPECT_EQ(o.chosen.unitSizes, (std::vector<int>{5, 2, 1}));  // read from roots, not from 久
}

TEST_F(SplitterTest, FewestPiecesFromSplitCharacters) {
    // Once 明 = 日 月 is known, a character of 明 and 口 reads 明 as one piece.
    const Outcome ming = Run(U'明', "25113511", "jeg");
    ASSERT_EQ(ming.status, Status::kVerified) << ming.why;
    splitter_->AddCharacter("明", ming.chosen, "25113511");
    const Outcome o = Run(U'哵', "25113511251", "jekg");
    EXPECT_EQ(o.chosen.unitSizes, (std::vector<int>{8, 3}));
    EXPECT_EQ(o.chosen.Glyphs(), "日 月 口");
}

TEST_F(SplitterTest, NoSplitWithoutStrokesOrWhenTheCodeDisagrees) {
    EXPECT_EQ(Run(U'国', "", "lgyi").status, Status::kNone);
    EXPECT_EQ(Run(U'国', "25112141", "lgyy").status, Status::kNone);
    // A root that is the character itself: its own code or nothing.
    EXPECT_EQ(Run(U'王', "1121", "gggg").chosen.Glyphs(), "王");
    EXPECT_EQ(Run(U'王', "1121", "ggg").status, Status::kNone);
}

}  // namespace
}  // namespace splits
