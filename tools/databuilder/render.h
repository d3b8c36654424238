// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Diagram pictures: one 110 x 112 PNG per character, white background.
//
// Without a split: the character large in the Kai face, under it the full code
// with every letter in its key's zone colour, under that the short codes.
// With a split: the character, then its roots in order, each on a tile of its
// key's zone colour with the key letter under it, then the codes in a small line.
// With the character's stroke outlines as well, the character is drawn from
// them, each stroke in the colour of the key of the root it belongs to.
//
// Needs a QGuiApplication (offscreen is enough). Rendering is thread-safe: each
// call builds its own painter and fonts.
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "tools/databuilder/outlines.h"
#include "tools/databuilder/splits.h"

namespace databuilder {

inline constexpr int kPictureWidth = 110;
inline constexpr int kPictureHeight = 112;

struct Fonts {
    QString kai;       // family of the Kai face (the characters and roots)
    QString fallback;  // family for characters the Kai face lacks (may be empty)
    QString code;      // family for small labels (and code letters without a Latin face)
    QString latin;     // family for code letters, one in which l, 1, I and i differ (may be empty)
};

// Registers the font files with the application. A missing fallback or Latin face
// is left out; a missing code font falls back to the Kai face. False with a
// message when the Kai face cannot be loaded.
bool LoadFonts(const std::string& kaiFile, const std::string& fallbackFile, const std::string& codeFile, Fonts& fonts,
               std::string& error, const std::string& latinFile = {});

// Where a root's tile takes its ink from: a face that has the root as one glyph
// with ink, else the root's strokes cut out of the outline of a character that
// contains it, else a shape of our own (roots that no face has, such as 𠂉, and
// roots of two code points such as 亠口, the 亠 with the 口 below it).
struct RootDrawing {
    enum class Source { Face, Outline, Shape, None };
    Source source = Source::None;
    QString family;     // Face
    QPainterPath path;  // Outline and Shape: filled, in its own units
    std::string from;   // Outline: the character it was cut from
};

class RootArt {
public:
    // Every root of the splits, resolved once; `outlines` are characters whose
    // outline fits their split, so the strokes of each root are known. With the
    // stroke table (character -> digits), a root glyph that is a character knows
    // its strokes, and a glyph that stands in for fewer of them (豸 for the bottom
    // of 豸, 兆 for its sides) gets its part cut from its own character's outline.
    void Build(const std::map<std::string, Split>& splits, const std::map<std::string, Outline>& outlines,
               const Fonts& fonts, const std::map<std::string, std::string>& strokeTable = {});
    // The drawing of a root: resolved by Build, else on the spot (face or shape).
    RootDrawing Find(const std::string& root, const Fonts& fonts) const;
    const std::map<std::string, RootDrawing>& resolved() const { return resolved_; }
    // Strokes of a root glyph by the stroke table; 0 when not known.
    size_t GlyphStrokes(const std::string& glyph) const;
    // A stand-in glyph's own part, cut from the outline of the glyph's character
    // where that character's split gives the glyph fewer strokes than it has; null
    // when there is none.
    const RootDrawing* StandInCut(const std::string& glyph) const;
    const std::map<std::string, RootDrawing>& standIns() const { return standIns_; }

private:
    std::map<std::string, RootDrawing> resolved_;
    std::map<std::string, size_t> glyphStrokes_;
    std::map<std::string, RootDrawing> standIns_;
};

// A root drawn from a face, else our own shape; Source::None when neither has it.
RootDrawing ResolveRoot(const std::string& root, const Fonts& fonts);

// Characters the Kai face has no glyph for (they are drawn from the fallback face).

// Zone fill of a key on the keyboard chart (pastel) and the darker hue used for text.
QColor ZoneFill(char key);
QColor ZoneInk(char key);

struct PictureSpec {
    std::string character;  // UTF-8
    std::string fullCode, shortCode1, shortCode2, shortCode3;
    const Split* split = nullptr;  // draw the roots when set
    // With a split whose strokes it matches: the strokes to colour by root.
    const Outline* outline = nullptr;
    const RootArt* rootArt = nullptr;  // shared by all pictures; resolved on the spot when unset
    // The stroke table's strokes of the character (digits 1-5): what an outline is
    // checked against when the split gives a root per stroke but no runs.
    std::string strokes = {};
};

// One tile of a picture with roots: a root on its key, or a letter of the code
// that is no root (identification letter, stroke of a character that is a root,
// repeated key of a key name, filler letter).
struct Tile {
    enum class Kind { Root, Identification, Stroke, KeyName, Filler, Unexplained };
    Kind kind = Kind::Root;
    std::string glyph;  // the root, or the stroke / key-name root shown on a mark
    char key = 0;       // the code letter under the tile
    QString label;      // marks: what the letter stands for ("识别", "首笔", ...)
    int structure = 0;  // identification: 1 left-right, 2 top-bottom, 3 mixed
};

// The tiles of a split in order: its roots, then one mark for each code letter
// the roots do not give, so every letter of the full code has a tile.
std::vector<Tile> TilesOf(const Split& split, const std::string& fullCode);

// What a picture came out as, for the builder's report.
struct PictureStats {
    int tiles = 0;
    int blankTiles = 0;       // tiles without ink: must never happen
    int marks = 0;            // tiles of letters that are no root
    int rows = 0;             // rows of tiles (0 without a split)
    bool coloured = false;    // strokes coloured by root
    bool smallTiles = false;  // more tiles than fit at full size
    std::vector<std::string> blankRoots;
    // Tiles of stand-in roots (a glyph with more strokes than the root takes):
    // cut from this character's outline, from the glyph's own character's outline,
    // or left whole (the glyphs, for the report).
    int standInOwn = 0;
    int standInBorrowed = 0;
    std::vector<std::string> standInWhole;
};

// The character's strokes in writing order as the split sees them: its runs one
// after the other, or else the stroke table's strokes when the split gives one
// root per stroke for exactly that many strokes; empty when neither.
std::string SplitStrokes(const Split& split, const std::string& tableStrokes = {});

// True when the outline can colour the split: the split gives the root of every
// stroke, the outline has as many strokes, and each root's strokes in the outline
// are of the kinds of that root's strokes (in the split's order, or in another
// order within the root: its colour is the same).
bool OutlineFitsSplit(const Outline& outline, const Split& split, const std::string& tableStrokes = {});

// The picture in 32-bit RGB.
QImage RenderPicture(const PictureSpec& item, const Fonts& fonts, PictureStats* stats = nullptr);

// The same picture with at most 256 colours: exact when it has that few, else
// every colour is mapped to the nearest entry of a fixed palette of blends
// between the backgrounds and inks of a plain picture or one with roots.
QImage ToIndexed(const QImage& rgb, bool withRoots);

std::vector<std::string> MissingFromKai(const std::vector<std::string>& characters, const Fonts& fonts);

// Renders every item to dir/<character>.wgph (PNG) on `jobs` threads; the stats
// of each item, in the order of specs, when asked for.
bool RenderAll(const std::vector<PictureSpec>& specs, const Fonts& fonts, const std::string& dir, int jobs,
               std::string& error, std::vector<PictureStats>* stats = nullptr);

}  // namespace databuilder
