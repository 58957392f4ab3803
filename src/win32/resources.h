#pragma once
// Resource identifiers of nimbrel.exe (shared by the resource script and the windows).
#define IDI_NIMBREL 1
#define IDR_BANNER_PNG 101
#define IDR_ICON_SAVE 110
#define IDR_ICON_CLOSE 111
#define IDR_ICON_WEBSITE 112
#define IDR_ICON_OPEN 113
#define IDR_ICON_CURRENT 114
#define IDR_ICON_CLEAR 115
#define IDR_ICON_DOWNLOAD 116
#define IDR_ICON_COMPARE 117
