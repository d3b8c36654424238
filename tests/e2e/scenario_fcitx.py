# SPDX-License-Identifier: GPL-3.0-or-later
"""fcitx5 with its Wubi table switched on, as on a learner's desktop: the code box
takes code letters as keys, the lookup window takes 我 from the table, and the
table is checked through fcitx5's own client to be on, so the run cannot pass
with the input method silently off."""
import e2e
import input_methods

e2e.run(input_methods.desk_scenario(input_methods.Fcitx, "fcitx5"))
