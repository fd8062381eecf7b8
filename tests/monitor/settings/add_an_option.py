#!/usr/bin/env python3
"""Follows "How to add an alert option" (docs/ARCHITECTURE.md) as a developer would, in a copy of the
source tree: every piece of code the section gives goes in after the line it names, the copy is built
(the settings tests and what they link) and the tests the section names must pass there, the new rows
among them. A step that no longer holds as written fails here, naming the step.

    add_an_option.py <source dir> <build dir>

Nothing of the source tree is changed. The copy lies in the build folder, and its build folder sits
in it where the real one sits in the source tree, so a compiler cache based at the source folder finds
what the real build compiled. It is removed when every check passed and kept, for a look, when one
failed.
"""

import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

SECTION = "How to add an alert option"
DOC = "docs/ARCHITECTURE.md"
STEP_LIMIT_S = 360  # a build or a run that takes longer than this has hung


class Failed(Exception):
    pass


def fail(message):
    raise Failed(message)


# --- reading the section ---------------------------------------------------------------------------


class Placement:
    def __init__(self, step, path, anchor, code):
        self.step, self.path, self.anchor, self.code = step, path, anchor, code

    def __str__(self):
        return f"step {self.step}: {self.path} after `{self.anchor}`"


PLACE = re.compile(r"^\s*In `([^`]+)`, after `([^`]+)`:\s*$")
FENCE = re.compile(r"^(\s*)```(\w*)\s*$")
STEP = re.compile(r"^(\d+)\. ")


def read_section(doc_text):
    lines = doc_text.splitlines()
    try:
        start = lines.index(f"## {SECTION}")
    except ValueError:
        fail(f'{DOC} has no section "## {SECTION}"')
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")), len(lines))
    return lines[start + 1 : end]


def parse_section(lines):
    """The steps' texts by number and every placement, in the section's order."""
    steps, placements = {}, []
    step, i = 0, 0
    while i < len(lines):
        line = lines[i]
        if m := STEP.match(line):
            step = int(m.group(1))
            if step != len(steps) + 1:
                fail(f"step {step} follows step {len(steps)}")
            steps[step] = ""
        if step:
            steps[step] += line + "\n"
        if FENCE.match(line):
            fail(f"a piece of code in step {step} has no place (no 'In `file`, after `line`:' above it)")
        if m := PLACE.match(line):
            j = i + 1
            while j < len(lines) and not lines[j].strip():
                j += 1
            fence = FENCE.match(lines[j]) if j < len(lines) else None
            if not fence:
                fail(f"step {step}: '{line.strip()}' is not followed by a piece of code")
            indent, code = fence.group(1), []
            j += 1
            while j < len(lines) and lines[j].rstrip() != indent + "```":
                text = lines[j]
                if text.strip() and not text.startswith(indent):
                    fail(f"step {step}: a line of the code for {m.group(1)} is outside its block: {text!r}")
                code.append(text[len(indent) :])
                j += 1
            if j == len(lines):
                fail(f"step {step}: the code for {m.group(1)} is not closed")
            for k in range(i + 1, j + 1):
                steps[step] += lines[k] + "\n"
            placements.append(Placement(step, m.group(1), m.group(2), code))
            i = j + 1
            continue
        i += 1
    if not steps:
        fail(f'"{SECTION}" lists no steps')
    if not placements:
        fail(f'"{SECTION}" gives no code to follow')
    return steps, placements


# --- what the prose claims --------------------------------------------------------------------------

FILE_NAME = re.compile(r"[\w./-]+\.(?:h|cpp|md|py|sh|txt)\b")


def check_named_files(section_text, root, tracked):
    """Every file the section names is there: a path as given, a bare name somewhere in the tree."""
    names = set(tracked_name.rsplit("/", 1)[-1] for tracked_name in tracked)
    for name in sorted(set(FILE_NAME.findall(section_text))):
        if "/" in name:
            if not (root / name).is_file():
                fail(f'"{SECTION}" names {name}, which is not in the tree')
        elif name not in names:
            fail(f'"{SECTION}" names {name}, which no folder holds')


def header_of(root, name):
    found = sorted(root.glob(f"monitor/**/{name}.h"))
    if not found:
        fail(f"step 4 names `{name}`, but no monitor/**/{name}.h declares it")
    return found[0].read_text()


def check_step_four(text, root):
    """The parts named as holding the options by reference do; the calls named are declared."""
    held = re.search(r"by reference \(([^)]*)\)", text)
    if not held:
        fail("step 4 no longer names the parts that hold the alert options by reference")
    for part in re.findall(r"`(\w+)`", held.group(1)):
        if not re.search(r"const AlertOptions& m_\w+;", header_of(root, part)):
            fail(f"step 4: `{part}` does not hold the alert options by reference")
    for cls, call in re.findall(r"`(\w+)::(\w+)\(\)`", text):
        if not re.search(rf"\b{call}\(", header_of(root, cls)):
            fail(f"step 4: {cls}.h declares no `{call}()`")
    for function in re.findall(r"`(\w+)\(\)`", text):
        declared = [h for h in root.glob("monitor/**/*.h") if re.search(rf"\b{function}\(", h.read_text())]
        if not declared:
            fail(f"step 4: no header of monitor/ declares `{function}()`")


# --- the copy ---------------------------------------------------------------------------------------


def tracked_files(source, build):
    """The source tree's files as a developer has them (committed or not), without build output."""
    try:
        out = subprocess.run(
            ["git", "-C", str(source), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
            check=True,
            capture_output=True,
        ).stdout
        inside = lambda n: build == source / n or build in (source / n).parents
        names = [n for n in out.decode().split("\0") if n and (source / n).is_file() and not inside(n)]
        if names:
            return names
    except (OSError, subprocess.CalledProcessError):
        pass
    names = []
    for folder, dirs, files in os.walk(source):
        here = Path(folder)
        top = here == source
        dirs[:] = [
            d for d in dirs if d != ".git" and here / d != build and not (top and d.startswith("build"))
        ]
        names += [str((here / f).relative_to(source)) for f in files if f != ".git"]
    return names


def copy_tree(source, names, copy):
    for name in names:
        target = copy / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(source / name, target)


def place(p, copy):
    target = copy / p.path
    if not target.is_file():
        fail(f"{p}: there is no {p.path}")
    lines = target.read_text().split("\n")
    at = [i for i, line in enumerate(lines) if p.anchor in line]
    if len(at) != 1:
        fail(f"{p}: the line is found {len(at)} times in {p.path}, not once")
    anchor_line = lines[at[0]]
    if p.path.endswith(".md") and anchor_line.lstrip().startswith("|"):
        # A row of a table goes in as a row of the same table.
        cells = anchor_line.count("|")
        for row in p.code:
            if not row.startswith("|") or row.count("|") - row.count("\\|") != cells:
                fail(f"{p}: {row!r} is not a row of that table ({cells - 1} columns)")
    lines[at[0] + 1 : at[0] + 1] = p.code
    target.write_text("\n".join(lines))


def cache_value(build, key):
    cache = (build / "CMakeCache.txt").read_text()
    m = re.search(rf"^{key}(?::\w+)?=(.*)$", cache, re.M)
    return m.group(1) if m else ""


def run(command, cwd, env, what, expect_success=True):
    started = time.monotonic()
    try:
        done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, timeout=STEP_LIMIT_S)
    except subprocess.TimeoutExpired:
        fail(f"{what}: no end within {STEP_LIMIT_S} s")
    output = done.stdout + done.stderr
    print(f"--- {what}: exit {done.returncode} in {time.monotonic() - started:.0f} s", flush=True)
    if expect_success and done.returncode != 0:
        print(output[-12000:])
        fail(f"{what} failed (exit {done.returncode})")
    return done.returncode, output


def configure_and_build(copy, copy_build, build, env, targets):
    options = ["-DTAVISENT_BENCH=OFF", "-DTAVISENT_FUZZ=OFF"]
    for key in (
        "CMAKE_BUILD_TYPE",
        "CMAKE_CXX_COMPILER",
        "CMAKE_C_COMPILER",
        "CMAKE_CXX_COMPILER_LAUNCHER",
        "TAVISENT_WERROR",
        "TAVISENT_HARDEN",
        "TAVISENT_SANITIZE",
    ):
        if value := cache_value(build, key):
            options.append(f"-D{key}={value}")
    generator = cache_value(build, "CMAKE_GENERATOR") or "Ninja"
    run(["cmake", "-S", str(copy), "-B", str(copy_build), "-G", generator, *options], copy, env, "configure")
    rebuild(copy_build, env, targets, "build")


def rebuild(copy_build, env, targets, what):
    jobs = os.environ.get("FOLLOW_JOBS") or str(os.cpu_count() or 2)
    run(["cmake", "--build", str(copy_build), "--target", *targets, "-j", jobs], copy_build, env, what)


PASSED = re.compile(r"^\[       OK \] (\S+)", re.M)


def run_tests(copy_build, env, targets):
    """Each binary whole; the tests that passed, each with its binary."""
    passed = {}
    for target in targets:
        _, output = run([str(copy_build / "bin" / target)], copy_build, env, target)
        passed.update((test, target) for test in PASSED.findall(output))
    return passed


def named_binaries(step_text):
    binaries = re.findall(r"`(\w+_tests)`", step_text)
    if not binaries:
        fail("step 5 names no test binary to run")
    return binaries


def check_named_tests(step_text, passed):
    """Each test the step names passed in the copy: a suite, a test or a test file's suite."""
    names = set(re.findall(r"`([A-Z]\w+)`", step_text))
    names |= set(re.findall(r"`(\w+Test)\.cpp`", step_text))
    if not names:
        fail("step 5 names no test to run")
    parts = {piece for test in passed for piece in re.split(r"[./]", test)}
    for name in sorted(names):
        if name not in parts:
            fail(f"step 5 names `{name}`, which did not pass (or did not run) in the copy")


def check_new_cases(placements, passed):
    """The rows the steps add to a table of cases ran and passed there."""
    for p in placements:
        for case in re.findall(r'StoredCase\{"(\w+)"', "\n".join(p.code)):
            if not any(test.endswith(f"/{case}") for test in passed):
                fail(f"{p}: the case {case} did not pass in the copy")


def check_format(copy, placements):
    if not shutil.which("clang-format"):
        print("--- clang-format is not installed: the layout of the code given is not checked")
        return
    for path in sorted({p.path for p in placements if p.path.endswith((".h", ".cpp"))}):
        command = ["clang-format", "--style=file", "--dry-run", "-Werror", path]
        done = subprocess.run(command, cwd=copy, capture_output=True, text=True)
        if done.returncode != 0:
            print(done.stderr[-4000:])
            fail(f"the code given for {path} is not laid out as .clang-format says")


def check_a_missing_control_fails(source, copy, copy_build, env, placements, passed):
    """With the dialog's step left out, the table test of the dialog fails, naming each new row's
    control: the round trip needs no test written for the row, and finds the row a dialog lacks."""
    dialog = {p.path for p in placements if p.path.startswith("monitor/window/")}
    binary = sorted({b for test, b in passed.items() if test.startswith("OptionTableDialogTest.")})
    if not dialog:
        return
    if not binary:
        fail("the steps change the dialog, but no OptionTableDialogTest ran")
    for path in dialog:
        # Written anew (not copied with its time), so the build sees the change.
        (copy / path).write_bytes((source / path).read_bytes())
    rebuild(copy_build, env, binary, "build without the dialog's step")
    code, output = run(
        [str(copy_build / "bin" / binary[0]), "--gtest_filter=OptionTableDialogTest.*"],
        copy_build,
        env,
        "the round trip without the dialog's step",
        expect_success=False,
    )
    code_given = "\n".join(line for p in placements for line in p.code)
    controls = sorted(set(re.findall(r'\.control = "(\w+)"', code_given)))
    unnamed = [c for c in controls if not re.search(rf"(?<!\w){c}(?!\w)", output)]
    if code == 0 or unnamed:
        print(output[-6000:])
        fail(f"OptionTableDialogTest does not find the rows whose control the dialog lacks: {unnamed}")
    for line in output.splitlines():
        if line.startswith("[  FAILED  ] OptionTableDialogTest.") or line.strip() in controls:
            print(f"    {line}")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    source, build = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    scratch = build / "follow-how-to-add-an-option"
    copy = scratch / "tree"
    copy_build = copy / (build.relative_to(source) if source in build.parents else "build")

    section_lines = read_section((source / DOC).read_text())
    steps, placements = parse_section(section_lines)
    names = tracked_files(source, build)
    check_named_files("\n".join(section_lines), source, names)
    if 4 in steps:
        check_step_four(steps[4], source)
    targets = named_binaries(steps.get(5, ""))
    print(f"--- {len(steps)} steps, {len(placements)} pieces of code:")
    for p in placements:
        print(f"    {p}")

    if scratch.exists():
        shutil.rmtree(scratch)
    copy.mkdir(parents=True)
    copy_tree(source, names, copy)
    for p in placements:
        place(p, copy)
    check_format(copy, placements)

    env = dict(os.environ)
    # The copy compiles as the real tree did: paths relative to the source folder, which holds both,
    # and no build folder in the compiler cache's key.
    env.update(CCACHE_BASEDIR=str(source), CCACHE_NOHASHDIR="1", QT_QPA_PLATFORM="offscreen")
    configure_and_build(copy, copy_build, build, env, targets)
    passed = run_tests(copy_build, env, targets)
    check_new_cases(placements, passed)
    check_named_tests(steps.get(5, ""), passed)
    check_a_missing_control_fails(source, copy, copy_build, env, placements, passed)

    shutil.rmtree(scratch)
    print(f'--- "{SECTION}" followed: every step holds')
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failed as failure:
        print(f'"{SECTION}" cannot be followed as written: {failure}', file=sys.stderr)
        sys.exit(1)
