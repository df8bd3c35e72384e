#!/usr/bin/env python3
"""The Debian package as a user gets it: packed from the build tree, unpacked into a temporary root,
and run from there.

    package_test.py --build-dir BUILD --version X.Y.Z --app-id ID --photos DIR [--validate-docx TOOL]

CPack packs the build tree as it stands (it builds nothing that is up to date). The package's control
data must name the libraries found by dpkg-shlibdeps and the run-time Qt packages; its files must be
where the desktop and man look for them, and pass desktop-file-validate, appstreamcli and (where
installed) lintian without errors. The unpacked zumoreka-cli, started by its full path from an
unrelated folder, must find the installed template and write a document with both photos.
Prints one line per failed check and exits 1 if any failed.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"

failures = []
passed = 0


def check(condition, what):
    global passed
    if condition:
        passed += 1
    else:
        failures.append(what)
        print(f"FAILED: {what}", flush=True)


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--photos", required=True)
    parser.add_argument("--validate-docx")
    arguments = parser.parse_args()

    work = tempfile.mkdtemp(prefix="zumoreka-package-")
    try:
        test(arguments, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


def test(arguments, work):
    out = os.path.join(work, "out")
    packed = run(["cpack", "-G", "DEB", "--config", os.path.join(arguments.build_dir, "CPackConfig.cmake"),
                  "-B", out])
    check(packed.returncode == 0, f"cpack failed: {packed.stdout}{packed.stderr}")
    debs = glob.glob(os.path.join(out, "zumoreka_*.deb"))
    check(len(debs) == 1, f"one zumoreka_*.deb expected in {out}: {debs}")
    if len(debs) != 1:
        return
    deb = debs[0]
    check(os.path.basename(deb) == f"zumoreka_{arguments.version}_amd64.deb"
          or os.path.basename(deb).startswith(f"zumoreka_{arguments.version}_"), f"package name {deb}")

    # Control data: the version, and the run-time packages beside the linked libraries' ones.
    fields = {}
    for field in ("Package", "Version", "Depends", "Section"):
        fields[field] = run(["dpkg-deb", "--field", deb, field]).stdout.strip()
    check(fields["Package"] == "zumoreka", f"Package: {fields['Package']}")
    check(fields["Version"] == arguments.version, f"Version: {fields['Version']}")
    depends = [re.split(r"[ (]", item.strip())[0] for item in fields["Depends"].split(",")]
    for needed in ("qt6-image-formats-plugins", "qt6-qpa-plugins", "qt6-translations-l10n",  # run time
                   "libqt6core6", "libqt6gui6", "libqt6widgets6", "libexiv2-27", "libzip4",  # dpkg-shlibdeps
                   "libturbojpeg0", "libgif7", "libpugixml1v5", "libc6", "libstdc++6"):
        check(needed in depends, f"Depends lacks {needed}: {fields['Depends']}")

    # The files, where the desktop, man and the programs look for them.
    root = os.path.join(work, "root")
    unpacked = run(["dpkg-deb", "-x", deb, root])
    check(unpacked.returncode == 0, f"dpkg-deb -x: {unpacked.stderr}")
    usr = os.path.join(root, "usr")
    expected = ["bin/zumoreka", "bin/zumoreka-cli", "share/zumoreka/template.docx", "share/zumoreka/ZM.ico",
                f"share/applications/{arguments.app_id}.desktop", f"share/metainfo/{arguments.app_id}.metainfo.xml",
                "share/man/man1/zumoreka-cli.1.gz", "share/man/man1/zumoreka.1.gz",
                "share/doc/zumoreka/copyright", "share/doc/zumoreka/changelog.gz",
                "share/icons/hicolor/16x16/apps/zumoreka.png", "share/icons/hicolor/256x256/apps/zumoreka.png"]
    for path in expected:
        check(os.path.isfile(os.path.join(usr, path)), f"missing from the package: /usr/{path}")
    for program in ("zumoreka", "zumoreka-cli"):
        described = run(["file", "-b", os.path.join(usr, "bin", program)]).stdout
        check("not stripped" not in described, f"{program} is not stripped: {described}")

    desktop = os.path.join(usr, "share/applications", f"{arguments.app_id}.desktop")
    validated = run(["desktop-file-validate", desktop])
    check(validated.returncode == 0 and "error" not in validated.stdout,
          f"desktop-file-validate: {validated.stdout}{validated.stderr}")
    metainfo = os.path.join(usr, "share/metainfo", f"{arguments.app_id}.metainfo.xml")
    validated = run(["appstreamcli", "validate", "--no-net", metainfo])
    check(validated.returncode == 0, f"appstreamcli validate: {validated.stdout}{validated.stderr}")

    if shutil.which("lintian"):
        linted = run(["lintian", "--fail-on", "error", deb])
        check(linted.returncode == 0 and not re.search(r"^E: ", linted.stdout, re.MULTILINE),
              f"lintian reports errors:\n{linted.stdout}{linted.stderr}")
    else:
        print("lintian is not installed: the package is not linted", flush=True)

    # The installed programs, started by full path from an unrelated folder with their own settings:
    # no template lies beside the start folder, so only bin/../share/zumoreka/template.docx serves.
    elsewhere = os.path.join(work, "elsewhere")
    documents = os.path.join(work, "documents")
    os.makedirs(elsewhere)
    os.makedirs(documents)
    environment = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"), QT_QPA_PLATFORM="offscreen")
    for program in ("zumoreka", "zumoreka-cli"):
        version = run([os.path.join(usr, "bin", program), "--version"], cwd=elsewhere, env=environment)
        check(version.returncode == 0 and version.stdout == f"{program} {arguments.version}\n",
              f"{program} --version: {version.returncode} {version.stdout!r} {version.stderr!r}")

    photos = [os.path.join(arguments.photos, name) for name in ("Canon_40D.jpg", "Nikon_D70.jpg")]
    generated = run([os.path.join(usr, "bin", "zumoreka-cli"), "--defaults", "--output-dir", documents] + photos,
                    cwd=elsewhere, env=environment)
    check(generated.returncode == 0, f"zumoreka-cli: {generated.returncode} {generated.stderr}")
    saved = generated.stdout.strip()
    check(os.path.dirname(saved) == documents and saved.endswith(".docx"), f"printed path {saved!r}")
    check(os.listdir(documents) == [os.path.basename(saved)], f"documents written: {os.listdir(documents)}")
    if not os.path.isfile(saved):
        return
    with zipfile.ZipFile(saved) as document:
        media = [name for name in document.namelist() if name.startswith("word/media/")]
        check(len(media) == 2, f"pictures in the document: {media}")
        body = ElementTree.fromstring(document.read("word/document.xml"))
    drawings = body.findall(f".//{W}drawing")
    check(len(drawings) == 2, f"drawings in the document: {len(drawings)}")
    texts = "".join(t.text or "" for t in body.iter(f"{W}t"))
    for photo in photos:
        check(os.path.basename(photo) in texts, f"caption of {os.path.basename(photo)} missing: {texts!r}")
    if arguments.validate_docx and os.path.exists(arguments.validate_docx):
        validated = run([arguments.validate_docx, saved])
        check(validated.returncode == 0, f"validate-docx: {validated.stdout}{validated.stderr}")


if __name__ == "__main__":
    sys.exit(main())
