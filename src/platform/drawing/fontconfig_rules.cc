#include "platform/drawing/font_catalog.h"

namespace wendalore {

// Font and cache directories are the usual system and user ones; no rule file of the system is
// read, which keeps start-up short and the result the same on every machine. Only scalable
// faces take part, since text comes in any height. The handset's
// Japanese gothic faces are IPA's here, and a family that is not installed falls back to the
// default gothic face, as on the handset.
const char* CompiledFontConfiguration() {
  return R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <config><rescan><int>0</int></rescan></config>
  <selectfont>
    <rejectfont><pattern><patelt name="scalable"><bool>false</bool></patelt></pattern></rejectfont>
  </selectfont>

  <match target="pattern">
    <test name="family" qual="any"><string>ＭＳ ゴシック</string></test>
    <edit name="family" mode="assign" binding="strong"><string>IPAGothic</string></edit>
  </match>
  <match target="pattern">
    <test name="family" qual="any"><string>MS Gothic</string></test>
    <edit name="family" mode="assign" binding="strong"><string>IPAGothic</string></edit>
  </match>
  <match target="pattern">
    <test name="family" qual="any"><string>ＭＳ Ｐゴシック</string></test>
    <edit name="family" mode="assign" binding="strong"><string>IPAPGothic</string></edit>
  </match>
  <match target="pattern">
    <test name="family" qual="any"><string>MS PGothic</string></test>
    <edit name="family" mode="assign" binding="strong"><string>IPAPGothic</string></edit>
  </match>

  <alias>
    <family>sans-serif</family>
    <prefer><family>DejaVu Sans</family><family>IPAPGothic</family></prefer>
  </alias>
  <alias>
    <family>serif</family>
    <prefer><family>DejaVu Serif</family><family>IPAPMincho</family></prefer>
  </alias>
  <alias>
    <family>monospace</family>
    <prefer><family>DejaVu Sans Mono</family><family>IPAGothic</family></prefer>
  </alias>

  <match target="pattern">
    <edit name="family" mode="append_last"><string>IPAGothic</string></edit>
  </match>
</fontconfig>
)";
}

}  // namespace wendalore
