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
