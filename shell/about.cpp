// SPDX-License-Identifier: GPL-3.0-or-later
#include <cctype>

#include "platform/gbk.h"
#include "shell/shell.h"

namespace shell {
namespace {

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

}  // namespace

std::string DefaultWebAddress(const app::Services& sv) { return "http://" + sv.defaultWebHost + "/?wb2"; }

std::string SafeWebAddress(const std::string& address) {
    // The address comes from a file the user can edit: only web pages are opened,
    // never a local file, a script or another program's scheme.
    const std::string a = gbk::TrimSpaces(address);
    if (a.empty()) return {};
    for (unsigned char c : a)
        if (c < 0x20 || c == 0x7F) return {};
    const size_t sep = a.find("://");
    if (sep != std::string::npos) {
        const std::string scheme = lowerAscii(a.substr(0, sep));
        return (scheme == "http" || scheme == "https") ? a : std::string();
    }
    if (a[0] == '/' || a[0] == '\\' || a[0] == '.' || a[0] == '~') return {};  // a local path
    const size_t colon = a.find(':');
    if (colon != std::string::npos) {
        // "host:8080/page" is a host with a port; "javascript:..", "file:..", "c:\.." are not web pages.
        size_t i = colon + 1;
        while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i]))) ++i;
        const bool port = i > colon + 1 && (i == a.size() || a[i] == '/' || a[i] == '?' || a[i] == '#');
        if (!port) return {};
    }
    return "http://" + a;
}

void ShowAbout(app::ProgramState& st, app::Services& sv) {
    static const std::string kCaption = gbk::G("云栈提醒您：");
    sv.tk.messageBox(st.TitleSetting + "\r\n\r\n" + st.PhoneSetting + "\r\n\r\n" + st.OtherSetting, kCaption);
    if (gbk::TrimSpaces(st.WebAddressSetting).empty()) st.WebAddressSetting = DefaultWebAddress(sv);
    const std::string safe = SafeWebAddress(st.WebAddressSetting);
    if (!safe.empty()) sv.tk.openWebAddress(safe);
}

void RotateStatusMessage(app::ProgramState& st, app::Services& sv) {
    static const std::string kSlogan = gbk::G("青禾码坊助你快速成为五笔打字高手！");
    static const std::string kMaker = gbk::G("云栈");
    static const std::string kService = gbk::G("软件中心竭诚为您服务！");
    ++st.StatusMessageIndex;
    std::string message;
    switch (st.StatusMessageIndex) {
    case 1: message = kSlogan; break;
    case 2: message = kMaker + " " + sv.defaultWebHost + " " + kService; break;
    case 3: message = st.TitleSetting + " " + st.PhoneSetting; break;
    default:
        message = st.OtherSetting;
        st.StatusMessageIndex = 0;
        break;
    }
    sv.tk.setPaneText(ui::main::kStatusBar, 3, message);
}

void OpenHomePage(app::ProgramState&, app::Services& sv) { sv.tk.openWebAddress(DefaultWebAddress(sv)); }

}  // namespace shell
