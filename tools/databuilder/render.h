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
#include <QString>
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
    QString code;      // family for code letters and small labels
};

// Registers the font files with the application. A missing fallback face is left
// out; a missing code font falls back to the Kai face. False with a message when
// the Kai face cannot be loaded.
bool LoadFonts(const std::string& kaiFile, const std::string& fallbackFile, const std::string& codeFile, Fonts& fonts,
               std::string& error);

// Characters the Kai face has no glyph for (they are drawn from the fallback face).

// Zone fill of a key on the keyboard chart (pastel) and the darker hue used for text.
QColor ZoneFill(char key);
QColor ZoneInk(char key);

struct PictureSpec {
    std::string character;  // UTF-8
    std::string fullCode, shortCode1, shortCode2, shortCode3;
    const Split* split = nullptr;  // draw the roots when set
    // With a split whose stroke runs it matches: the strokes to colour by root.
    const Outline* outline = nullptr;
};

// True when the outline can colour the split: the split's strokes fall to its
// roots in runs and the outline's strokes are those strokes.
bool OutlineFitsSplit(const Outline& outline, const Split& split);

// The picture in 32-bit RGB.
QImage RenderPicture(const PictureSpec& item, const Fonts& fonts);

// The same picture with at most 256 colours: exact when it has that few, else
// every colour is mapped to the nearest entry of a fixed palette of blends
// between the backgrounds and inks of a plain picture or one with roots.
QImage ToIndexed(const QImage& rgb, bool withRoots);

std::vector<std::string> MissingFromKai(const std::vector<std::string>& characters, const Fonts& fonts);

// Renders every item to dir/<character>.wgph (PNG) on `jobs` threads.
bool RenderAll(const std::vector<PictureSpec>& specs, const Fonts& fonts, const std::string& dir, int jobs,
               std::string& error);

}  // namespace databuilder
