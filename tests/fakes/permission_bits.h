// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lets a test running as root see "permission denied": while a guard lives, the
// calling thread drops the capabilities that let root ignore permission bits
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) from its effective set, and takes them
// back when the guard ends. Root then meets the owner bits of its own files like
// anyone else. Capabilities belong to a thread, so the code under test must run
// on the thread that made the guard. For other users the guard does nothing.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fakes {

class PermissionBitsApply {
public:
    PermissionBitsApply() {
        if (::geteuid() != 0) {
            ok_ = true;
            return;
        }
        if (!get(saved_)) return;
        __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
        dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ok_ = set(dropped);
        restore_ = ok_;
    }
    ~PermissionBitsApply() {
        if (restore_) set(saved_);
    }
    PermissionBitsApply(const PermissionBitsApply&) = delete;
    PermissionBitsApply& operator=(const PermissionBitsApply&) = delete;

    // False only when root could not drop the capabilities.
    bool ok() const { return ok_; }

private:
    static bool get(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool set(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct saved_[2] = {};
    bool ok_ = false;
    bool restore_ = false;
};

}  // namespace fakes
