#pragma once
// The fixed texts of the shell: captions, titles, status texts and messages of the main window, its
// dialogs and boxes, and the plot window.
//
// Where shell texts live: every fixed text in words that the main window, its file commands, its
// dialogs and message boxes or the plot window show is defined here, once, whichever of them shows
// it, so that the wording of all of them can be checked in one place; a widget shows one as
// QString::fromUtf8(text). A source file keeps only what is not words: object names, font face
// names and formula fragments ("x="). The menu captions and the toolbar's keys stay in the command
// table (app/command_table.cpp) beside their command names, as the method captions stay in the
// method registry; the maker's name, pages and contact lines are in app/maker_info.h; the 分析
// menu's and the analysis window's texts in app/analysis_window_texts.h beside that window; the
// application title is in methods/application_title.h; the methods' texts in
// methods/method_texts.h; the plot model's message on a stopped drawing, which the command line
// prints too, stays in the plot model.

#include <string_view>

namespace korvane::texts {

// The status bar.
inline constexpr std::string_view kStatusIdle = "状态";
inline constexpr std::string_view kInputAreaStatus = "函数表输入区(可编辑)";
inline constexpr std::string_view kResultAreaStatus = "结果显示区(不可编辑)";

// A command or a method run that failed (titled with the application title).
inline constexpr std::string_view kOutOfMemory = "内存不足，命令没有完成！";
inline constexpr std::string_view kUnexpectedFailure = "出现意外错误，命令没有完成！";

// A file that could not be written: the result's file and the plot window's picture.
inline constexpr std::string_view kOperationFailed = "操作有误！";
// An SVG picture without the program's SVG component (%1: the loader's reason).
inline constexpr std::string_view kSvgPluginMissing = "无法载入 SVG 图片的组件，图片没有保存！\n%1";

// The file commands.
inline constexpr std::string_view kTextFileFilter = "文本文件(*.txt)|*.txt|所有文件(*.*)|*.*";
inline constexpr std::string_view kOpenCaption = "打开";
inline constexpr std::string_view kSaveAsCaption = "另存为";
inline constexpr std::string_view kAskLargeFile = "文件太大，如果打开可能要等一段时间，是否仍要继续？";
inline constexpr std::string_view kAskLargeFileTitle = "温馨提示";
inline constexpr std::string_view kFileTooLarge = "文件太大，不能打开！";
inline constexpr std::string_view kWarningTitle = "警告";
inline constexpr std::string_view kFileEmpty = "文件为空，请重新选择文件#";
inline constexpr std::string_view kResultEmpty = "结果为空，不能保存#";
inline constexpr std::string_view kNotSaved = "你没有存盘,数据没有被保存下来！";
inline constexpr std::string_view kCannotOpen = "文件不能打开！";
inline constexpr std::string_view kNotText = "文件不是文本文件，不能打开！";
// %1: the character, %2: its code point in hexadecimal, %3: its line.
inline constexpr std::string_view kUnencodable =
    "结果中的字符“%1”（U+%2，第%3行）不能保存到文本文件，数据没有被保存下来！";
// The size column of the file dialog below 1024 bytes, after the number.
inline constexpr std::string_view kBytesUnit = " 字节";

// The display settings: the font dialog's colour button.
inline constexpr std::string_view kFontColourButton = "颜色(&C)...";

// The help file. %1: the Debian package that provides a viewer.
inline constexpr std::string_view kNoHelpViewer = "找不到帮助文件查看程序。请安装 Debian 软件包 %1 后再试。";

// The About dialog: its title before the application title, the links' captions and tooltip, and
// the lead of the message shown when no browser opens a link (the address follows on a line of
// its own).
inline constexpr std::string_view kAboutTitleLead = "关于";
inline constexpr std::string_view kBlogCaptions[] = {"作者博客1", "作者博客2", "作者博客3", "作者博客"};
inline constexpr std::string_view kLinkTooltip = "点击打开";
inline constexpr std::string_view kNoBrowserLead =
    "没有找到可以打开网页的浏览器。请把下面的网址复制到浏览器中打开：";

// The plot window: its caption, the picture's context menu, the save dialog's filter and the
// pointer's value after "x=..." (%1: F(x); for a piece, %1: its number, %2: F(x)).
inline constexpr std::string_view kPlotWindowCaption = "散点图";
inline constexpr std::string_view kCopyPicture = "复制图片";
inline constexpr std::string_view kSavePicture = "保存图片…";
inline constexpr std::string_view kPictureFilter = "PNG 图片(*.png) (*.png);;SVG 图片(*.svg) (*.svg)";
inline constexpr std::string_view kPointerValue = "，F(x)=%1";
inline constexpr std::string_view kPointerPieceValue = "，第%1段 F(x)=%2";

}  // namespace korvane::texts
