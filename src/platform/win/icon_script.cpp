/*
 * Holds the PowerShell text that turns a path into a picture by trying icon sources in order until
 * one gives a bitmap. A shortcut is first resolved to a file and an icon index;
 * PrivateExtractIcons is asked for that icon, and ExtractAssociatedIcon stands in when it yields
 * none, first for the resolved file, then for the original path. The bitmap found is redrawn at
 * one fixed size before encoding.
 */
#include "icon_script.h"

namespace win {

// The closing '@ must start its line, so the script cannot be indented to match the C++. An icon
// location of "C:\a.dll,3" gives file C:\a.dll and index 3 if that file exists; ",0" has an empty
// path and falls to the target with index 0. The caller of PrivateExtractIcons owns the handle,
// destroyed once ToBitmap has made its own copy.
const std::string_view ICON_SCRIPT = R"PS(Add-Type -AssemblyName System.Drawing
Add-Type -TypeDefinition @'
using System;
using System.Runtime.InteropServices;
public static class NuskIcon {
    [DllImport("user32.dll", CharSet = CharSet.Unicode)]
    public static extern uint PrivateExtractIcons(string file, int index, int cx, int cy,
        IntPtr[] icons, uint[] ids, uint count, uint flags);
    [DllImport("user32.dll")]
    public static extern bool DestroyIcon(IntPtr icon);
}
'@
$ErrorActionPreference = 'SilentlyContinue'
$p = $env:NUSK_PATH
$file = $p
$index = 0
if ($p -like '*.lnk') {
    # The icon of the shortcut's target: the shortcut's own carries the arrow.
    $lnk = (New-Object -ComObject WScript.Shell).CreateShortcut($p)
    $parts = "$($lnk.IconLocation)" -split ','
    $f = [Environment]::ExpandEnvironmentVariables($parts[0].Trim())
    if ($f -and (Test-Path -LiteralPath $f -PathType Leaf)) {
        $file = $f
        $n = 0
        if ($parts.Count -gt 1 -and [int]::TryParse($parts[1].Trim(), [ref]$n)) { $index = $n }
    } elseif ($lnk.TargetPath -and (Test-Path -LiteralPath $lnk.TargetPath -PathType Leaf)) {
        $file = $lnk.TargetPath
    }
}
$bmp = $null
$icons = New-Object IntPtr[] 1
$ids = New-Object uint32[] 1
$got = [NuskIcon]::PrivateExtractIcons($file, $index, 256, 256, $icons, $ids, 1, 0)
if ($got -ge 1 -and $icons[0] -ne [IntPtr]::Zero) {
    $bmp = ([System.Drawing.Icon]::FromHandle($icons[0])).ToBitmap()
    [void][NuskIcon]::DestroyIcon($icons[0])
}
if (-not $bmp) {
    # Documents such as PDF files have no icon of their own: the icon of
    # their type (32 pixels).
    $assoc = [System.Drawing.Icon]::ExtractAssociatedIcon($file)
    if (-not $assoc) { $assoc = [System.Drawing.Icon]::ExtractAssociatedIcon($p) }
    if ($assoc) { $bmp = $assoc.ToBitmap() }
}
# No icon at all: print nothing rather than an empty picture.
if (-not $bmp) { exit 0 }
# 128 pixels stay sharp up to about 100 pixels on screen and keep the data light.
$out = New-Object System.Drawing.Bitmap 128, 128
$g = [System.Drawing.Graphics]::FromImage($out)
$g.InterpolationMode = [System.Drawing.Drawing2D.InterpolationMode]::HighQualityBicubic
$g.SmoothingMode = [System.Drawing.Drawing2D.SmoothingMode]::HighQuality
$g.PixelOffsetMode = [System.Drawing.Drawing2D.PixelOffsetMode]::HighQuality
$g.DrawImage($bmp, 0, 0, 128, 128)
$g.Dispose()
$ms = New-Object System.IO.MemoryStream
$out.Save($ms, [System.Drawing.Imaging.ImageFormat]::Png)
[Convert]::ToBase64String($ms.ToArray())
)PS";

}  // namespace win
