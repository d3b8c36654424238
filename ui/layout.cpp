// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/layout.h"

namespace ui {
namespace {

constexpr Font kDefault{"", 0, false};
constexpr Font kSmall12{"", 12, false};
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kGreen = 0x008000;

// name, kind, left, top, width, height, caption, font, text, background, value, sunken, align
constexpr ControlSpec kMainControls[] = {
    {"时钟2", Kind::Timer, 584, 272, 40, 40, "", kDefault, kBlack, kWhite, 10000, false, 0},
    {"按钮1", Kind::Button, 682, 288, 73, 24, "音乐管理", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"时钟1", Kind::Timer, 544, 208, 48, 40, "", kDefault, kBlack, kWhite, 0, false, 0},
    {"状态条1", Kind::StatusBar, 0, 552, 794, 20, "", kSmall12, kBlack, kFaceColour, 0, false, 0},
    {"选择框4", Kind::CheckBox, 37, 302, 72, 16, "拆字键位", kSmall12, kBlack, kWhite, 1, false, 0},
    {"选择框3", Kind::CheckBox, 37, 277, 72, 16, "拆字类别", kSmall12, kBlack, kWhite, 1, false, 0},
    {"选择框2", Kind::CheckBox, 37, 252, 72, 16, "拆字图解", kSmall12, kBlack, kWhite, 1, false, 0},
    {"选择框1", Kind::CheckBox, 684, 259, 72, 24, "播放音乐", kDefault, kBlack, kWhite, 1, false, 0},
    {"标签2", Kind::Label, 176, 128, 448, 52, "", {"楷体_GB2312", 48, false}, kGreen, kWhite, 0, false, 1},
    {"编辑框1", Kind::Edit, 317, 187, 160, 40, "", {"宋体", 37, false}, kGreen, kWhite, 5, true, 1},
    {"标签1", Kind::Label, 273, 240, 248, 57, "", {"宋体", 27, false}, kGreen, kWhite, 0, false, 1},
    {"画板2", Kind::Canvas, 177, 11, 440, 112, "", kDefault, kBlack, kWhite, 0, false, 0},
    {"按钮16", Kind::Button, 682, 215, 73, 24, "关于", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"按钮14", Kind::Button, 682, 147, 73, 24, "多字词", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"按钮13", Kind::Button, 682, 180, 73, 24, "反查码", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"按钮12", Kind::Button, 682, 114, 73, 24, "四字词", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"按钮11", Kind::Button, 682, 81, 73, 24, "三字词", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"按钮10", Kind::Button, 682, 48, 73, 24, "两字词", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"按钮9", Kind::Button, 682, 15, 73, 24, "疑难字", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"按钮8", Kind::Button, 34, 216, 73, 24, "非常用字", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"按钮7", Kind::Button, 34, 182, 73, 24, "常用字", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"按钮6", Kind::Button, 34, 149, 73, 24, "键名字", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"按钮5", Kind::Button, 34, 116, 73, 24, "四码字", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"按钮4", Kind::Button, 34, 83, 73, 24, "三级简码", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"按钮3", Kind::Button, 34, 50, 73, 24, "二级简码", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"按钮2", Kind::Button, 34, 17, 73, 24, "一级简码", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"画板1", Kind::Canvas, 13, 325, 768, 232, "", kDefault, kBlack, kFaceColour, 0, false, 0},
};

// name, canvas font, text colour, pen, keyboard chart background
constexpr CanvasSpec kMainCanvases[] = {
    {"画板2", {"宋体", 96, true}, kBlack, {1, kBlack}, false},
    {"画板1", kDefault, kBlack, {3, 0xFF0000}, true},
};

constexpr PaneSpec kMainPanes[] = {
    {100, ""},
    {150, ""},
    {200, ""},
    {350, "青禾码坊助你快速成为五笔打字高手！"},
};

constexpr Font kSong16{"宋体", 16, false};

constexpr ControlSpec kLookupControls[] = {
    {"标签9", Kind::Label, 308, 120, 52, 24, "汉字:", kDefault, kBlack, kFaceColour, 0, false, 0},
    {"标签7", Kind::Label, 215, 145, 40, 24, "", kSong16, kGreen, kWhite, 0, true, 0},
    {"标签8", Kind::Label, 219, 120, 48, 24, "全码:", kDefault, kBlack, kFaceColour, 0, false, 0},
    {"标签5", Kind::Label, 151, 145, 40, 24, "", kSong16, kGreen, kWhite, 0, true, 0},
    {"标签6", Kind::Label, 147, 119, 53, 24, "三级简码:", kDefault, kBlack, kFaceColour, 0, false, 0},
    {"标签3", Kind::Label, 87, 145, 40, 24, "", kSong16, kGreen, kWhite, 0, true, 0},
    {"标签4", Kind::Label, 83, 120, 53, 24, "二级简码:", kDefault, kBlack, kFaceColour, 0, false, 0},
    {"标签2", Kind::Label, 23, 145, 40, 24, "", kSong16, kGreen, kWhite, 0, true, 0},
    {"标签1", Kind::Label, 18, 120, 54, 24, "一级简码:", kDefault, kBlack, kFaceColour, 0, false, 0},
    {"按钮1", Kind::Button, 377, 145, 48, 27, "确定", kDefault, kBlack, kFaceColour, 0, false, 1},
    {"编辑框1", Kind::Edit, 304, 146, 56, 24, "", kDefault, kBlack, kWhite, 0, true, 0},
    {"画板2", Kind::Canvas, 1, 0, 440, 112, "", kDefault, kBlack, kWhite, 0, false, 0},
};

constexpr CanvasSpec kLookupCanvases[] = {
    {"画板2", {"宋体", 48, true}, kBlack, {1, kBlack}, false},
};

// clang-format off: one line for the window, one for what it holds
constexpr WindowSpec kMain{
    WindowId::Main, "青禾码坊 - 云栈", 800, 620, kWhite, true, "", kMainControls, kMainCanvases, kMainPanes, 12};
constexpr WindowSpec kLookup{
    WindowId::Lookup, "反查码程序", 449, 215, kFaceColour, false, "按钮1", kLookupControls, kLookupCanvases, {}, 0};
// clang-format on

}  // namespace

const WindowSpec& mainWindowSpec() { return kMain; }
const WindowSpec& lookupWindowSpec() { return kLookup; }
const WindowSpec& windowSpec(WindowId id) { return id == WindowId::Main ? kMain : kLookup; }

}  // namespace ui
