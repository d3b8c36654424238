// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "platform/gbk.h"
#include "practice/practice.h"

namespace practice {

std::string TwoDigits(int value) { return gbk::Right("00" + std::to_string(value), 2); }

long long SpeedPerMinute(int completedCount, int totalSeconds) {
    if (completedCount <= 1 || totalSeconds <= 0) return 0;
    const double q = static_cast<double>(completedCount - 1) / static_cast<double>(totalSeconds);
    const double v = q * 60.0;
    double whole = std::floor(v);
    // A quotient that floating point leaves a hair below a whole number counts as that number.
    if (v - whole > 0.999999999999) whole += 1.0;
    return static_cast<long long>(whole);
}

void TickPracticeClock(app::ProgramState& st, app::Services& sv) {
    ++st.ElapsedSeconds;
    ++st.ElapsedTotalSeconds;
    if (st.ElapsedSeconds >= 60) {
        st.ElapsedSeconds = 0;
        ++st.ElapsedMinutes;
    }
    if (st.ElapsedMinutes >= 60) {
        st.ElapsedMinutes = 0;
        ++st.ElapsedHours;
    }
    static const std::string kTimeLabel = gbk::G("已执行时间：");
    static const std::string kSpeedLabel = gbk::G("速度： ");
    static const std::string kSpeedUnit = gbk::G(" 个 / 分钟");
    sv.tk.setPaneText(ui::main::kStatusBar,
                      1,
                      kTimeLabel + TwoDigits(st.ElapsedHours) + ":" + TwoDigits(st.ElapsedMinutes) + ":" +
                          TwoDigits(st.ElapsedSeconds));
    if (st.CompletedCount > 1) {
        sv.tk.setPaneText(
            ui::main::kStatusBar,
            2,
            kSpeedLabel + std::to_string(SpeedPerMinute(st.CompletedCount, st.ElapsedTotalSeconds)) + kSpeedUnit);
    } else {
        sv.tk.setPaneText(ui::main::kStatusBar, 2, kSpeedLabel + "0" + kSpeedUnit);
    }
}

}  // namespace practice
