#!/usr/bin/env python3
"""The manual page of zumoreka-cli says what `zumoreka-cli --help` says.

    man_page_test.py ZUMOREKA_CLI MAN_PAGE

Compares, with white space ignored (the two break lines in different places): the usage line, each
option with its description, each setting name with its label, each exit status with its meaning and
every other sentence of the help; and in the other direction every option and setting name that the
manual page lists. Exits 1 with one line per difference.
"""
import re
import subprocess
import sys


def squeeze(text):
    return re.sub(r"\s+", "", text)


def man_lines(path):
    """The manual page's text lines in order, as (request, text): request is "" for plain text, else
    the font or heading request that carried the text; other requests (.TP, .PP, .br ...) are dropped."""
    lines = []
    with open(path, encoding="utf-8") as source:
        for line in source:
            line = line.rstrip("\n").replace("\\-", "-")
            if line.startswith('.\\"'):
                continue
            if line.startswith("."):
                request, _, arguments = line[1:].partition(" ")
                if request in ("B", "I", "BI", "IB", "RB", "BR", "IR", "RI", "SH", "SS"):
                    lines.append((request, arguments.replace('"', "")))
                continue
            lines.append(("", line))
    return lines


def main():
    cli, man_page = sys.argv[1], sys.argv[2]
    help_text = subprocess.run([cli, "--help"], check=True, capture_output=True, text=True).stdout
    lines_of_man = man_lines(man_page)
    man = squeeze("".join(text for _, text in lines_of_man))
    problems = []

    def expect(text, what):
        if squeeze(text) not in man:
            problems.append(f"the manual page lacks {what}: {text.strip()}")

    lines = help_text.splitlines()
    usage = lines[0]
    assert usage.startswith("使い方: "), usage
    expect(usage[len("使い方: "):], "the usage")

    options, settings, prose = {}, {}, []
    current = None
    in_names = False
    for line in lines[1:]:
        option = re.match(r"^  (--\S+(?: \S+)?)\s{2,}(.*)$", line)
        setting = re.match(r"^  ([a-z_]+)\s{2,}(.*)$", line)
        if line == "NAME:":
            in_names = True
        elif in_names and setting:
            settings[setting.group(1)] = setting.group(2)
        elif option:
            current = option.group(1)
            options[current] = option.group(2)
        elif current and line.startswith(" " * 21):
            options[current] += line.strip()
        else:
            current = None
            if line.strip():
                in_names = False if not setting else in_names
                prose.append(line.strip())

    for option, description in options.items():
        expect(option + description, f"option {option}")
    for name, label in settings.items():
        expect(name + label, f"setting {name}")

    # The exit statuses: "終了コード: 0 成功（…）、2 …、64 使い方の誤り。" then free sentences.
    text = "".join(prose)
    codes = re.search(r"終了コード:(.*?。)", text)
    assert codes, text
    for item in re.split(r"、(?=\d+ )", codes.group(1).rstrip("。")):
        expect(item, "an exit status")
    text = text.replace(codes.group(0), "")
    for sentence in filter(None, (s.strip() for s in text.split("。"))):
        expect(sentence + "。", "a sentence")

    # The other way round: nothing in the manual page that the help does not name.
    help_squeezed = squeeze(help_text)
    spaced = " ".join(text for _, text in lines_of_man)
    for option in sorted(set(re.findall(r"--[a-z][a-z-]*", spaced))):
        if option not in help_squeezed:
            problems.append(f"the help lacks option {option}")
    section = None
    for request, text in lines_of_man:
        if request == "SH":
            section = text
        elif section == "NAME の一覧" and request == "B" and text not in settings:
            problems.append(f"the help lacks setting {text}")
    if "NAME の一覧" not in [text for request, text in lines_of_man if request == "SH"]:
        problems.append("the manual page has no NAME の一覧 section")
    if len(settings) < 1 or len(options) < 1:
        problems.append("no options or settings read from the help")

    for problem in problems:
        print(problem)
    print(f"{len(options)} options, {len(settings)} settings compared")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
