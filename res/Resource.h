#pragma once

// Identifiers shared by the program's resources and its code.

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_GAUGE_PANEL 102
#define IDR_MAINFRAME 128
#define IDM_ABOUTBOX 0x0010
#define IDC_GAUGE_FIRST 1000
#define IDC_LINK_WEB 1024
#define IDC_LINK_MAIL 1025

// The labels' texts, which are also their link targets.
#define VORANDEL_WEB_ADDRESS L"www.vorandel.example"
#define VORANDEL_MAIL_ADDRESS L"support@vorandel.example"
