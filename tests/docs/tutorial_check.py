"""The tutorial's commands, run as a reader runs them, against the text.

    tutorial_check.py TUTORIAL.md PROGRAM_DIR EXAMPLES_DIR

Every ```{.console} block of the tutorial holds commands (lines starting with "$ ") and
what each prints on standard output. Each command runs with sh in one scratch folder
(with examples/ linked into it and the programs of PROGRAM_DIR first on the PATH); it
must end with status 0 and print exactly the lines that follow it. Every number quoted in
the prose as [number]{.out} must be among the printed lines of its exercise. So a change
of the model breaks this test rather than silently the tutorial's text.
"""
import os
import re
import subprocess
import sys
import tempfile

tutorial, programs, examples = sys.argv[1:4]
text = open(tutorial, encoding="utf-8").read()

failures = []
# Sections by "## " heading; blocks and quoted numbers belong to their section.
sections = re.split(r"^## ", text, flags=re.M)
blocks = 0
with tempfile.TemporaryDirectory() as scratch:
    os.symlink(os.path.abspath(examples), os.path.join(scratch, "examples"))
    tools = os.path.join(scratch, ".bin")
    os.mkdir(tools)
    os.symlink("/usr/bin/python3", os.path.join(tools, "python3"))
    env = dict(os.environ, PATH=os.pathsep.join([tools, os.path.abspath(programs),
                                                 os.environ.get("PATH", "")]))
    for section in sections:
        name = section.splitlines()[0] if section else ""
        printed = []
        for block in re.findall(r"^```\{\.console\}\n(.*?)^```", section, flags=re.M | re.S):
            blocks += 1
            steps = []  # [command, expected lines]
            for line in block.splitlines():
                if line.startswith("$ "):
                    steps.append([line[2:], []])
                elif steps and steps[-1][0].endswith("\\") and not steps[-1][1]:
                    steps[-1][0] = steps[-1][0][:-1] + line
                elif steps:
                    steps[-1][1].append(line)
                else:
                    failures.append(f"{name}: output before any command: {line}")
            for command, expected in steps:
                run = subprocess.run(["sh", "-c", command], cwd=scratch, env=env,
                                     capture_output=True, text=True, timeout=600)
                got = run.stdout.rstrip("\n").split("\n") if run.stdout.strip() else []
                got = [g.rstrip() for g in got]
                printed += got
                if run.returncode != 0:
                    failures.append(f"{name}: '{command}' ended with status {run.returncode}:\n"
                                    f"{run.stderr}")
                elif got != [e.rstrip() for e in expected]:
                    failures.append(f"{name}: '{command}' printed\n  " + "\n  ".join(got) +
                                    "\nwhere the tutorial says\n  " + "\n  ".join(expected))
        words = set(re.findall(r"[-\w.]+", "\n".join(printed)))
        for quoted in re.findall(r"\[([^\]]+)\]\{\.out\}", section):
            if quoted not in words:
                failures.append(f"{name}: the text quotes {quoted}, which its commands do not print")

if blocks < 5:
    failures.append(f"only {blocks} command blocks in {tutorial}")
if failures:
    print("\n\n".join(failures), file=sys.stderr)
    sys.exit(1)
print(f"tutorial: {blocks} blocks ran as written")
