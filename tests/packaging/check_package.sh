#!/usr/bin/env bash
# check_package.sh CPACK BUILD_DIR INSTALL_DIR
# Builds the .deb of BUILD_DIR into a scratch folder and checks it with the
# real tools: its control data and file list, the desktop entries (the
# panel's menu and autostart entries, the configuration tool's menu entry) and
# the user unit, and the programs run from an unpacked copy.
set -euo pipefail

cpack=$1 build=$2 appdir=$3
app=.${appdir}   # how dpkg-deb lists paths
tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT

failures=0
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }
need() {  # need DESCRIPTION COMMAND...
  local what=$1; shift
  "$@" >/dev/null 2>&1 || fail "$what"
}

# The package; gzip instead of xz only to keep the test quick.
"$cpack" --config "$build/CPackConfig.cmake" -B "$tmp/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
  >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
debs=("$tmp"/out/*.deb)
[[ -f ${debs[0]} && ${#debs[@]} -eq 1 ]] || { echo "FAIL: cpack made no single .deb" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

# Control data: name, dependencies from shlibdeps and the run-time ones (the
# tool's PostgreSQL plugin, the web engine's helper process, Qt's Korean
# translations), the autostart entry as a conffile.
dpkg-deb -f "$deb" Package Version Architecture Depends >"$tmp/control"
cat "$tmp/control"
need "package name is znpanel" grep -qx 'Package: znpanel' "$tmp/control"
for dep in libqt6core6 libqt6widgets6 libqt6sql6 libodbc2 libgstreamer1.0-0 \
           qt6-qpa-plugins libqt6sql6-odbc unixodbc odbc-postgresql \
           gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-x \
           gstreamer1.0-libav libqt6webenginewidgets6 fonts-nanum \
           libqt6sql6-psql libqt6webenginecore6-bin qt6-translations-l10n; do
  need "Depends names $dep" grep -Eq "^Depends:.*(^|[ ,])$dep([ ,(]|\$)" "$tmp/control"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles >"$tmp/conffiles" 2>/dev/null || true
need "conffiles lists the autostart entry" grep -qx /etc/xdg/autostart/znpanel.desktop "$tmp/conffiles"

# File list: owner, modes and paths.
dpkg-deb -c "$deb" >"$tmp/list"
awk '{print $6}' "$tmp/list" >"$tmp/paths"
has() { grep -qxF "$1" "$tmp/paths" || fail "package lacks $1"; }
for prog in ZnPanel KOVAConfig zndiag znmsgd zncall zngrab znpanel-session; do
  has "$app/$prog"
  grep -Eq "^-rwxr-xr-x root/root .* $app/$prog\$" "$tmp/list" || fail "$app/$prog is not an executable owned by root"
done
has "$app/skin/titlebar01.bmp"
has "$app/skin/callwin_back.bmp"
has "$app/skin/media/1000.jpg"
has "$app/adv/banner_back.bmp"
has "$app/Wave/start.wav"
[[ -f $build/bin/ruffle/ruffle.js ]] && has "$app/ruffle/ruffle.js"
# The Flash view's program, where the build has the web engine.
if [[ -x $build/bin/ZnFlashHost ]]; then
  has "$app/ZnFlashHost"
  grep -Eq "^-rwxr-xr-x root/root .* $app/ZnFlashHost\$" "$tmp/list" || fail "$app/ZnFlashHost is not an executable owned by root"
fi
has ./usr/share/applications/znpanel.desktop
has ./usr/share/applications/kovaconfig.desktop
has ./etc/xdg/autostart/znpanel.desktop
has ./usr/lib/systemd/user/znpanel.service
grep -q "$app/Wave/\.generated" "$tmp/paths" && fail "package holds the voice pack's build stamp"
awk '$2 != "root/root" {print; exit 1}' "$tmp/list" >/dev/null || fail "a file not owned by root/root"
# Every generated picture and voice file of the build is in the package.
for dir in skin adv Wave; do
  built=$(find "$build/bin/$dir" -type f ! -name .generated | wc -l)
  packed=$(grep -c "^$app/$dir/.*[^/]\$" "$tmp/paths" || true)
  [[ $built -gt 0 && $built -eq $packed ]] || fail "$dir/: $packed files in the package, $built built"
done

# Unpacked into a scratch root.
root=$tmp/root
dpkg-deb -x "$deb" "$root"

apps=$root/usr/share/applications/znpanel.desktop
tool=$root/usr/share/applications/kovaconfig.desktop
auto=$root/etc/xdg/autostart/znpanel.desktop
unit=$root/usr/lib/systemd/user/znpanel.service
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$apps" || fail "desktop-file-validate: menu entry"
  desktop-file-validate "$auto" || fail "desktop-file-validate: autostart entry"
  desktop-file-validate "$tool" || fail "desktop-file-validate: the tool's menu entry"
else
  echo "desktop-file-validate not installed: entries not validated"
fi
# What the entries and the unit start exists in the package and is executable.
exec_of() { sed -n "s/^$2=\([^ ]*\).*/\1/p" "$1" | head -n 1; }
while read -r file key; do
  target=$(exec_of "$file" "$key")
  [[ $target == "$appdir"/* && -x $root$target ]] || fail "$key of $file is '$target', not a program of $appdir"
done <<EOF
$apps Exec
$auto Exec
$tool Exec
$tool TryExec
$unit ExecStart
EOF
need "autostart entry starts the session launcher" grep -qx "Exec=$appdir/znpanel-session" "$auto"
need "menu entry starts ZnPanel" grep -qx "Exec=$appdir/ZnPanel" "$apps"
need "the tool's menu entry starts KOVAConfig" grep -qx "Exec=$appdir/KOVAConfig" "$tool"
need "the tool's menu entry has a Korean name" grep -q '^Name\[ko\]=.' "$tool"
# The tool is started from the menu (or by the panel), never with the session.
autostarts=$(find "$root/etc/xdg/autostart" -type f | sed "s|^$root||")
[[ $autostarts == /etc/xdg/autostart/znpanel.desktop ]] || fail "autostart entries: $autostarts"
grep -q KOVAConfig "$auto" && fail "the autostart entry starts KOVAConfig"
need "launcher is valid sh" sh -n "$root$appdir/znpanel-session"

# The unit restarts the panel whenever it ends and never gives up.
for line in Restart=always StartLimitIntervalSec=0 WantedBy=graphical-session.target PartOf=graphical-session.target; do
  need "unit has $line" grep -qx "$line" "$unit"
done
sec=$(sed -n 's/^RestartSec=//p' "$unit")
[[ $sec =~ ^[0-9]+$ && $sec -ge 1 ]] || fail "unit's RestartSec '$sec' is not at least a second"
if command -v systemd-analyze >/dev/null; then
  # verify --user cannot take --root (systemd 252) and checks that ExecStart's
  # program exists, so it reads a copy that starts the unpacked program. It
  # needs a runtime folder, and reports bad settings as warnings only.
  mkdir -p "$tmp/unit" "$tmp/run"
  chmod 700 "$tmp/run"
  sed "s|=$appdir/|=$root$appdir/|" "$unit" >"$tmp/unit/znpanel.service"
  if ! out=$(XDG_RUNTIME_DIR=$tmp/run systemd-analyze verify --user "$tmp/unit/znpanel.service" 2>&1) ||
     grep -q 'znpanel\.service' <<<"$out"; then
    printf '%s\n' "$out" >&2
    fail "systemd-analyze verify --user"
  fi
else
  echo "systemd-analyze not installed: unit not verified"
fi

# Every library the unpacked programs link is found.
for prog in ZnPanel KOVAConfig; do
  if ! out=$(ldd "$root$appdir/$prog" 2>&1) || grep -q 'not found' <<<"$out"; then
    fail "$prog from the package lacks libraries: $(grep 'not found' <<<"$out" | tr -s ' \t\n' ' ')"
  fi
done

# The unpacked tool starts: without a database it says so and ends
# (non-interactive, on the offscreen display).
scratch=$tmp/product
mkdir -p "$scratch/system" "$scratch/run"
chmod 700 "$scratch/run"
printf '[Connection Config]\nDBMSKind=POSTGRESQL\nPGHostIpAddress=127.0.0.1\nPGPort=9\nLoginTimeout=2\n' \
  >"$scratch/DBServer.ini"
printf '[ISINTERNET]\nDO NOT CHECK INTERNET=1\n' >"$scratch/system/MRO2000.ini"
set +e
out=$(MRO2000_HOME=$scratch ZN_SYSTEM_DIR=$scratch/system XDG_RUNTIME_DIR=$scratch/run \
      ZN_NONINTERACTIVE=1 QT_QPA_PLATFORM=offscreen timeout 60 "$root$appdir/KOVAConfig" 2>&1)
rc=$?
set -e
if ((rc == 0 || rc >= 124)) || ! grep -q '데이터베이스' <<<"$out"; then
  fail "KOVAConfig from the package without a database ended with $rc: $out"
fi

# The unpacked programs run: the help of zndiag and znmsgd, with exit status 0.
for prog in zndiag znmsgd; do
  if out=$("$root$appdir/$prog" --help 2>&1); then
    grep -q "usage: $prog" <<<"$out" || fail "$prog --help printed: $out"
  else
    fail "$prog --help from the unpacked package ended with $?: $out"
  fi
done

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
