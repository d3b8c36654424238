// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Window layouts as data: one table per window, one line per control. The Qt
// adapter builds each window from its table; the drill logic only uses the
// control names. Captions are written in UTF-8 here (source text) and reach
// the program as GBK through the toolkit.
#include <cstdint>
#include <span>
#include <string_view>

namespace ui {

enum class WindowId { Main, Lookup };

enum class Kind { Button, CheckBox, Label, Edit, Canvas, Timer, StatusBar };

struct Font {
    const char* face;  // "" = default face; "宋体" / "楷体_GB2312" are substituted by the adapter
    int pixelSize;     // 0 = default GUI font
    bool bold;
};

constexpr uint32_t kFaceColour = 0xFF000000u;  // marker: the system face colour

struct ControlSpec {
    const char* name;
    Kind kind;
    int left, top, width, height;
    const char* caption;  // button/check box/label caption, edit text, or empty
    Font font;
    uint32_t text;        // #RRGGBB text colour
    uint32_t background;  // #RRGGBB, or kFaceColour
    int value;            // timer period (ms), check box checked (1/0), edit max length (0 = none)
    bool sunken;          // sunken 3-D border (edit boxes, lookup code boxes)
    int align;            // 0 left, 1 centre (labels: centre + top + wrap), as per window notes
};

struct CanvasPen {
    int width;
    uint32_t colour;
};

struct CanvasSpec {
    const char* name;
    Font font;  // canvas text font
    uint32_t textColour;
    CanvasPen pen;
    bool keyboardChart;  // background picture: the keyboard chart at (0, 0)
};

struct PaneSpec {
    int width;
    const char* text;
};

struct WindowSpec {
    WindowId id;
    const char* title;
    int outerWidth, outerHeight;
    uint32_t background;
    bool minimizeBox;
    const char* defaultButton;  // "" = none
    std::span<const ControlSpec> controls;
    std::span<const CanvasSpec> canvases;
    std::span<const PaneSpec> panes;  // status bar panes (main window)
    int statusFontPixels;
};

const WindowSpec& mainWindowSpec();
const WindowSpec& lookupWindowSpec();
const WindowSpec& windowSpec(WindowId id);

// A control is addressed by its window and its name.
struct Ctl {
    WindowId window;
    std::string_view name;
};

namespace main {
inline constexpr Ctl kTimer1{WindowId::Main, "时钟1"};  // practice clock
inline constexpr Ctl kTimer2{WindowId::Main, "时钟2"};  // status message rotation
inline constexpr Ctl kStatusBar{WindowId::Main, "状态条1"};
inline constexpr Ctl kLabel1{WindowId::Main, "标签1"};  // category / word code
inline constexpr Ctl kLabel2{WindowId::Main, "标签2"};  // the item
inline constexpr Ctl kEdit1{WindowId::Main, "编辑框1"};
inline constexpr Ctl kCanvasKeyboard{WindowId::Main, "画板1"};
inline constexpr Ctl kCanvasDiagrams{WindowId::Main, "画板2"};
inline constexpr Ctl kCheckMusic{WindowId::Main, "选择框1"};
inline constexpr Ctl kCheckDiagrams{WindowId::Main, "选择框2"};
inline constexpr Ctl kCheckCategory{WindowId::Main, "选择框3"};
inline constexpr Ctl kCheckKeyboard{WindowId::Main, "选择框4"};
inline constexpr Ctl kButtonMusicFolder{WindowId::Main, "按钮1"};
inline constexpr Ctl kButtonLookup{WindowId::Main, "按钮13"};
inline constexpr Ctl kButtonAbout{WindowId::Main, "按钮16"};
// The practice list buttons.
inline constexpr Ctl kButtonShort1{WindowId::Main, "按钮2"};
inline constexpr Ctl kButtonShort2{WindowId::Main, "按钮3"};
inline constexpr Ctl kButtonShort3{WindowId::Main, "按钮4"};
inline constexpr Ctl kButtonFullCode{WindowId::Main, "按钮5"};
inline constexpr Ctl kButtonKeyNames{WindowId::Main, "按钮6"};
inline constexpr Ctl kButtonCommon{WindowId::Main, "按钮7"};
inline constexpr Ctl kButtonUncommon{WindowId::Main, "按钮8"};
inline constexpr Ctl kButtonDifficult{WindowId::Main, "按钮9"};
inline constexpr Ctl kButtonWords2{WindowId::Main, "按钮10"};
inline constexpr Ctl kButtonWords3{WindowId::Main, "按钮11"};
inline constexpr Ctl kButtonWords4{WindowId::Main, "按钮12"};
inline constexpr Ctl kButtonWordsLong{WindowId::Main, "按钮14"};
}  // namespace main

namespace lookup {
inline constexpr Ctl kEdit1{WindowId::Lookup, "编辑框1"};
inline constexpr Ctl kButton1{WindowId::Lookup, "按钮1"};
inline constexpr Ctl kCanvas2{WindowId::Lookup, "画板2"};
inline constexpr Ctl kShort1{WindowId::Lookup, "标签2"};
inline constexpr Ctl kShort2{WindowId::Lookup, "标签3"};
inline constexpr Ctl kShort3{WindowId::Lookup, "标签5"};
inline constexpr Ctl kFull{WindowId::Lookup, "标签7"};
}  // namespace lookup

// Every control above: the program addresses controls only through these, and
// each must stand in its window's table.
inline constexpr Ctl kNamedControls[] = {
    main::kTimer1,
    main::kTimer2,
    main::kStatusBar,
    main::kLabel1,
    main::kLabel2,
    main::kEdit1,
    main::kCanvasKeyboard,
    main::kCanvasDiagrams,
    main::kCheckMusic,
    main::kCheckDiagrams,
    main::kCheckCategory,
    main::kCheckKeyboard,
    main::kButtonMusicFolder,
    main::kButtonLookup,
    main::kButtonAbout,
    main::kButtonShort1,
    main::kButtonShort2,
    main::kButtonShort3,
    main::kButtonFullCode,
    main::kButtonKeyNames,
    main::kButtonCommon,
    main::kButtonUncommon,
    main::kButtonDifficult,
    main::kButtonWords2,
    main::kButtonWords3,
    main::kButtonWords4,
    main::kButtonWordsLong,
    lookup::kEdit1,
    lookup::kButton1,
    lookup::kCanvas2,
    lookup::kShort1,
    lookup::kShort2,
    lookup::kShort3,
    lookup::kFull,
};

// Picture resources the adapter draws: the keyboard chart (770 x 230) and icon.
inline constexpr int kKeyboardChartWidth = 770;
inline constexpr int kKeyboardChartHeight = 230;

}  // namespace ui
