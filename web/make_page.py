#!/usr/bin/env python3
"""Makes build-web/kestora.html: one file with everything the page needs inlined (xterm.js and
its CSS, pako, the page's own script and style, the program's JavaScript with its WebAssembly),
so that it opens offline, from a file:// address or any static server."""
import argparse
import pathlib
import re


def script(text):
    # A script's text ends at the first "</script" whatever the JavaScript meant by it; no
    # source map is looked for either.
    text = re.sub(r"^//# sourceMappingURL=.*$", "", text, flags=re.MULTILINE)
    return text.replace("</script", "<\\/script")


def classic_script(module):
    """xterm.js's ES module as a classic script: the module's one export becomes a global, and
    its own top-level names stay inside a function, where they meet no other script's. (The
    module build is a third smaller than the one made for loaders, which also wraps itself.)"""
    exported = re.compile(r"export\s*\{\s*([\w$]+)\s+as\s+Terminal\s*\}\s*;?")
    if len(exported.findall(module)) != 1 or "import" in re.sub(r"[\w$]import|import[\w$]", "", module):
        raise SystemExit("make_page.py: xterm.mjs is not the single-export module this page expects")
    body = exported.sub(lambda m: f"globalThis.Terminal = {m.group(1)};", module)
    return '(function () {\n"use strict";\n' + body + "\n})();\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the program's JavaScript (kestora.js)")
    parser.add_argument("--modules", required=True, help="web/node_modules")
    parser.add_argument("--page", required=True, help="web/, with page.html, page.js and page.css")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    modules = pathlib.Path(args.modules)
    page = pathlib.Path(args.page)
    read = lambda path: pathlib.Path(path).read_text(encoding="utf-8")
    parts = {
        "/*XTERM_CSS*/": read(modules / "@xterm/xterm/css/xterm.css"),
        "/*PAGE_CSS*/": read(page / "page.css"),
        "/*XTERM_JS*/": script(classic_script(read(modules / "@xterm/xterm/lib/xterm.mjs"))),
        "/*PAKO_JS*/": script(read(modules / "pako/dist/pako_deflate.min.js")),
        "/*PAGE_JS*/": script(read(page / "page.js")),
        "/*PROGRAM_JS*/": script(read(args.program)),
    }
    html = read(page / "page.html")
    for mark, text in parts.items():
        if mark not in html:
            raise SystemExit(f"make_page.py: page.html has no {mark}")
        html = html.replace(mark, text, 1)
    out = pathlib.Path(args.out)
    out.write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
