# SPDX-License-Identifier: GPL-3.0-or-later
"""IBus with the Wubi 86 table of ibus-table switched on, as on a learner's desktop: the code box
takes code letters as keys, the lookup window takes 我 from the table, and the
table is checked through IBus's own client to be on, so the run cannot pass
with the input method silently off."""
import e2e
import input_methods

e2e.run(input_methods.desk_scenario(input_methods.IBus, "IBus"))
