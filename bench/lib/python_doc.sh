# Sourced (not run) by the benchmarks that read Debian's python3-doc HTML tree: sets $pydoc to
# it, or ends the benchmark saying which package to install.
pydoc=""
for candidate in /usr/share/doc/python3-doc/html /usr/share/doc/python3-dev/html; do
  if [ -d "$candidate" ]; then pydoc=$candidate; break; fi
done
if [ -z "$pydoc" ]; then
  echo "python3-doc is not installed (apt-get install python3-doc)" >&2
  exit 1
fi

# python_doc_book BOOK COPIES TOOL VIEWER: builds BOOK (unless it exists) from the python3-doc tree
# COPIES times over: once at the book's root, which opens on index.html, and COPIES-1 times in
# folders copy1, copy2, ... beside it. One copy is a ~67 MB book of ~1,060 files; eleven make the
# ~730 MB one. The tree's symbolic links into shared folders become real files.
python_doc_book() {
  local book=$1 copies=$2 tool=$3 viewer=$4 source i
  if [ -f "$book" ]; then return; fi
  source=$(mktemp -d "${TMPDIR:-/tmp}/vellumark-bench-source-XXXXXX")
  cp -rL "$pydoc/." "$source/"
  for i in $(seq 1 $((copies - 1))); do
    mkdir "$source/copy$i"
    cp -rL "$pydoc/." "$source/copy$i/"
  done
  echo "building $book ($copies copies of python3-doc) ..." >&2
  "$tool" build "$source" -o "$book" --viewer "$viewer" --first index.html >/dev/null 2>&1
  rm -rf "$source"
}
