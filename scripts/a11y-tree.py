# SPDX-License-Identifier: MIT
# Reads the running bmpconv's window through AT-SPI (pyatspi) and checks what a screen reader
# is told: roles, names, labelled-by relations, multiple selection, and that the file list's
# selection can be changed through AT-SPI as a screen reader's user would. Exits 1 on a fault.
# Usage: a11y-tree.py SECONDS   (how long to wait for the window on the accessibility bus)
import sys
import time

import pyatspi

CAPTION = "「ミナトリウム」 ビットマップコンバータ Ver1.00"

# The window's controls in the order of its design: role, name, the label it is labelled by.
EXPECTED = [
    ("label", "入力フォルダ", None),
    ("label", "入力ファイル", None),
    ("label", "出力フォルダ", None),
    ("label", "変換進捗", None),
    ("label", "入力フォルダ：", None),
    ("label", "出力フォルダ：", None),
    ("label", "", None),  # SrcFoldLabel and DstFoldLabel: empty in the design, they show nothing
    ("label", "", None),
    ("label", None, None),  # SrcLabel and DstLabel: the folder's path
    ("label", None, None),
    ("push button", "変換開始", None),
    ("push button", "バージョン情報", None),
    ("push button", "終了", None),
    ("progress bar", "変換進捗", "変換進捗"),
    ("combo box", "入力フォルダ", "入力フォルダ"),
    ("list", "入力フォルダ", "入力フォルダ"),
    ("combo box", "出力フォルダ", "出力フォルダ"),
    ("list", "出力フォルダ", "出力フォルダ"),
    ("list", "入力ファイル", "入力ファイル"),
]

faults = []


def fault(text):
    faults.append(text)


def find_frame(patience):
    # The program registers with the accessibility bus once its window is up; on a loaded
    # machine that can take as long as the caller's patience, in seconds.
    deadline = time.monotonic() + patience
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "bmpconv":
                for window in app:
                    if window is not None and window.name == CAPTION:
                        return window
        time.sleep(0.05)  # only the pause between two looks at the state waited for
    return None


def labelled_by(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


frame = find_frame(float(sys.argv[1]))
if frame is None:
    print("a11y-tree: no window with the caption", CAPTION, file=sys.stderr)
    sys.exit(1)
if frame.getRoleName() != "frame":
    fault(f"the main window's role is {frame.getRoleName()!r}, not 'frame'")

controls = [child for child in frame if child is not None]
if len(controls) != len(EXPECTED):
    fault(f"{len(controls)} controls, expected {len(EXPECTED)}")
for index, (node, (role, name, label)) in enumerate(zip(controls, EXPECTED)):
    where = f"control {index} ({node.getRoleName()} {node.name!r})"
    if node.getRoleName() != role:
        fault(f"{where}: role is not {role!r}")
    if name is None:
        if not node.name.startswith("/"):
            fault(f"{where}: a path label that shows no path")
    elif node.name != name:
        fault(f"{where}: name is not {name!r}")
    relations = labelled_by(node)
    if label is None:
        if relations:
            fault(f"{where}: labelled by {relations}, expected by nothing")
    elif relations != [label]:
        fault(f"{where}: labelled by {relations}, expected by {label!r}")
    multi = node.getState().contains(pyatspi.STATE_MULTISELECTABLE)
    if multi != (name == "入力ファイル" and role == "list"):
        fault(f"{where}: multiselectable is {multi}")

# The file list's selection through AT-SPI (its table interface, one column): both files
# selected, as Ctrl+click would; a single-selection list would keep one.
files = controls[-1]
table = files.queryTable()
names = sorted(table.getAccessibleAt(row, 0).name for row in range(table.nRows))
if names != ["a.moe", "b.moe"]:
    fault(f"the file list shows {names}")
for row in range(table.nRows):
    table.addRowSelection(row)
if table.nSelectedRows != 2:
    fault(f"{table.nSelectedRows} files selected through AT-SPI, expected 2")

for text in faults:
    print("a11y-tree:", text, file=sys.stderr)
sys.exit(1 if faults else 0)
