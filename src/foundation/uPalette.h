#pragma once

// The program's colours, in one place. Widgets build their style sheets from these values
// (CssColor gives the #rrggbb form a style sheet takes), so a colour changes here and nowhere else.
// Names say what a colour is for; where two roles share a value they share the name.

#include <QColor>
#include <QString>

struct TPalette {
    // Text.
    // Titles and body text of cards, dialogs and pages (the title colour).
    static constexpr QColor TitleText{0x42, 0x4F, 0x78};
    // Bold headings of lists and setting groups.
    static constexpr QColor HeadingText{0x26, 0x33, 0x58};
    // Headings of the notices to mariners.
    static constexpr QColor NoticeHeadingText{0x1F, 0x2A, 0x4D};
    // Titles of the route service tiles.
    static constexpr QColor ServiceTitleText{0x1E, 0x2A, 0x3A};
    // Text on light chips and in the terminal's dark bar.
    static constexpr QColor DarkText{0x20, 0x20, 0x20};
    // Plain text and status text when all is well.
    static constexpr QColor NormalText{0x00, 0x00, 0x00};
    // Status text in error and error marks.
    static constexpr QColor ErrorText{0xFF, 0x00, 0x00};
    // Errors of the account page.
    static constexpr QColor AccountErrorText{0x80, 0x00, 0x00};
    // Errors and warnings of the synchronisation.
    static constexpr QColor SyncErrorText{0xD3, 0x2F, 0x2F};
    // Grey captions, hints and disabled labels.
    static constexpr QColor CaptionText{0x80, 0x80, 0x80};
    // Details under route and track items.
    static constexpr QColor DetailText{0x66, 0x66, 0x66};
    // Details of the side-menu items.
    static constexpr QColor MenuDetailText{0x6B, 0x77, 0x85};
    // Arrows of the side-menu items.
    static constexpr QColor MenuArrow{0x8A, 0x96, 0xA3};
    // Details of the chart area rows.
    static constexpr QColor AreaDetailText{0x5A, 0x64, 0x85};
    // Subtitles and disabled button text.
    static constexpr QColor SubtitleText{0x8A, 0x93, 0xAD};
    // Texts of an unselected tile.
    static constexpr QColor UnselectedText{0x77, 0x83, 0xAC};
    // The clipboard hint under a report.
    static constexpr QColor ClipboardHint{0x6B, 0x74, 0x90};
    // The notices' last-updated line.
    static constexpr QColor LastUpdatedText{0x6B, 0x75, 0x90};
    // The big glyph of an empty notices list.
    static constexpr QColor EmptyGlyph{0x9A, 0xA3, 0xB8};
    // The cloud and text while routes synchronise.
    static constexpr QColor SyncingGlyph{0x9E, 0x9E, 0x9E};
    // The more-glyph of a data source row.
    static constexpr QColor MoreGlyph{0x80, 0x90, 0xB0};
    // Warnings of the route page.
    static constexpr QColor RouteWarningText{0xB2, 0x5E, 0x00};
    // Warnings of the route service tiles.
    static constexpr QColor ServiceWarningText{0x8A, 0x4B, 0x00};
    // Overlay names on the charts page.
    static constexpr QColor OverlayNameText{0x00, 0x00, 0x8B};
    // The marine channel of a harbour.
    static constexpr QColor ChannelText{0x1E, 0x50, 0xB4};
    // The heading of an active operating period.
    static constexpr QColor ActivePeriodText{0x00, 0x64, 0x00};
    // The heading of any other operating period.
    static constexpr QColor OtherPeriodText{0x00, 0x00, 0x80};
    // The map watch's buttons.
    static constexpr QColor WatchButtonText{0x00, 0x40, 0x80};

    // Fills.
    // White fills and text on coloured fills.
    static constexpr QColor White{0xFF, 0xFF, 0xFF};
    // Cards, dialog backgrounds and title bars.
    static constexpr QColor CardFill{0xF4, 0xF5, 0xF7};
    // The accent blue: buttons, progress, the instrument strip's values.
    static constexpr QColor Accent{0x46, 0x63, 0xCA};
    // The route, track and playback page tab; enabled about-page buttons.
    static constexpr QColor PageTab{0x45, 0x63, 0xC9};
    // A disabled accent button.
    static constexpr QColor AccentDisabled{0xA9, 0xB6, 0xE4};
    // Focus borders and the depart button.
    static constexpr QColor FocusBlue{0x1F, 0x6F, 0xD1};
    // The disabled depart button.
    static constexpr QColor FocusBlueDisabled{0xB8, 0xC6, 0xD9};
    // Selected list items and checked modality buttons.
    static constexpr QColor SelectedFill{0xD6, 0xE4, 0xFF};
    // The selected side-menu item.
    static constexpr QColor MenuSelected{0xCF, 0xE3, 0xF7};
    // A hovered side-menu item.
    static constexpr QColor MenuHover{0xF0, 0xF5, 0xFA};
    // Lines between side-menu items.
    static constexpr QColor MenuDivider{0xE3, 0xE7, 0xEC};
    // The side menu's bars.
    static constexpr QColor MenuBar{0xF4, 0xF6, 0xF8};
    // The side menu's right border.
    static constexpr QColor MenuBorder{0xC9, 0xD1, 0xDA};
    // Alarms: man overboard, anchor watch, overflows, recording.
    static constexpr QColor Alarm{0xE0, 0x00, 0x00};
    // A disabled alarm button.
    static constexpr QColor AlarmDisabled{0xE8, 0xA0, 0xA0};
    // Count badges.
    static constexpr QColor Badge{0xD6, 0x28, 0x28};
    // Warning bars and buttons.
    static constexpr QColor WarningFill{0xFF, 0x98, 0x00};
    // The hidden-on-map mark of an AIS target.
    static constexpr QColor HiddenOnMapFill{0xFF, 0xA5, 0x00};
    // The warning priority circle.
    static constexpr QColor PrioWarning{0xF0, 0x8C, 0x00};
    // The message priority circle.
    static constexpr QColor PrioMessage{0xD0, 0x21, 0x21};
    // The category of a notice to mariners.
    static constexpr QColor NoticeCategoryFill{0xD9, 0x53, 0x4F};
    // The title bar of a notice to mariners.
    static constexpr QColor NoticeTitleFill{0xF5, 0xE1, 0x1C};
    // The help page's badge.
    static constexpr QColor HelpBadgeFill{0xCA, 0x58, 0x58};
    // The update badge of a chart area row.
    static constexpr QColor UpdateBadgeFill{0xFF, 0x66, 0x00};
    // Delete buttons and update hints of chart areas.
    static constexpr QColor DeleteFill{0xD6, 0x45, 0x41};
    // Dangerous dialog buttons and required-field marks.
    static constexpr QColor DangerFill{0xC8, 0x46, 0x3D};
    // Confirming dialog buttons.
    static constexpr QColor ConfirmFill{0x3C, 0x9A, 0x5F};
    // Go buttons and a good route rating.
    static constexpr QColor GoodFill{0x3B, 0xB4, 0x4B};
    // A disabled go button.
    static constexpr QColor GoodFillDisabled{0xA8, 0xD8, 0xAE};
    // A fair route rating.
    static constexpr QColor FairRating{0xFF, 0x6A, 0x00};
    // A checked recorder button and progress in the terminal.
    static constexpr QColor ActiveGreen{0x2E, 0x7D, 0x32};
    // The yes button of a notification.
    static constexpr QColor YesFill{0x2E, 0x8B, 0x57};
    // The no button of a notification.
    static constexpr QColor NoFill{0xC0, 0x39, 0x2B};
    // The route service tiles' button.
    static constexpr QColor ServiceFill{0x2E, 0x9D, 0x4A};
    // The disabled route service tiles' button.
    static constexpr QColor ServiceFillDisabled{0xB9, 0xC4, 0xBC};
    // Text of the disabled route service tiles' button.
    static constexpr QColor ServiceTextDisabled{0xEE, 0xF1, 0xEF};
    // The go-to button of a catalogue item.
    static constexpr QColor NautiloftFill{0x2E, 0x9E, 0x3E};
    // The route-ready button.
    static constexpr QColor RouteReadyFill{0x2E, 0x9E, 0x44};
    // Text of a disabled coloured button.
    static constexpr QColor DisabledText{0xEE, 0xEE, 0xEE};
    // The points-on-route alert button.
    static constexpr QColor PointsAlert{0xB0, 0x00, 0x20};
    // The points-on-route alert button's fill.
    static constexpr QColor PointsAlertFill{0xFC, 0xE4, 0xE4};
    // Buttons of the recorder and playback controls.
    static constexpr QColor ControlFill{0x40, 0x40, 0x40};
    // A checked playback button.
    static constexpr QColor PlaybackChecked{0xB7, 0x1C, 0x1C};
    // A disabled playback button's text.
    static constexpr QColor PlaybackDisabledText{0x70, 0x70, 0x70};
    // Active labels and LEDs of the terminal and recorder.
    static constexpr QColor LabelActive{0x90, 0xEE, 0x90};
    // The backdrop of the reset page.
    static constexpr QColor ResetBackdrop{0x5A, 0x6E, 0x82};
    // The no-update-service bar of the reset page.
    static constexpr QColor NoServiceFill{0xF8, 0xD7, 0xA0};
    // Top of the first-start gradient.
    static constexpr QColor FirstTimeTop{0x7F, 0xB8, 0xE0};
    // Bottom of the first-start gradient.
    static constexpr QColor FirstTimeBottom{0x1F, 0x5F, 0x8F};

    // Greys, borders and lines.
    // Borders of cards, lists and fields; disabled buttons.
    static constexpr QColor Border{0xC9, 0xCC, 0xD6};
    // Outer borders of dialogs and editors; disabled text.
    static constexpr QColor CardBorder{0xA0, 0xA0, 0xA0};
    // Borders of secondary dialog buttons.
    static constexpr QColor SecondaryBorder{0xA0, 0xA6, 0xB8};
    // Borders of the sync lists.
    static constexpr QColor ListBorder{0xD0, 0xD5, 0xE0};
    // Panel borders and disabled about-page buttons.
    static constexpr QColor PanelBorder{0xD8, 0xDC, 0xE6};
    // Borders of pop-ups.
    static constexpr QColor PopupBorder{0xB0, 0xB8, 0xCC};
    // Borders of advised-route tiles.
    static constexpr QColor TileBorder{0xB0, 0xB6, 0xC8};
    // Borders of overlay items.
    static constexpr QColor OverlayBorder{0xC9, 0xCF, 0xE0};
    // The search bar's border.
    static constexpr QColor SearchBorder{0xC8, 0xCC, 0xD0};
    // The search bar's divider.
    static constexpr QColor SearchDivider{0xD5, 0xD8, 0xDC};
    // The line above an address.
    static constexpr QColor AddressDivider{0xC8, 0xCD, 0xD8};
    // Borders of modality buttons.
    static constexpr QColor ModalityBorder{0xC8, 0xD3, 0xE6};
    // Lines between chart area rows.
    static constexpr QColor RowDivider{0xDD, 0xE1, 0xEC};
    // Thin divider lines.
    static constexpr QColor Divider{0xE0, 0xE2, 0xE8};
    // Borders of pictures and the colour pop-up.
    static constexpr QColor PictureBorder{0xB8, 0xB8, 0xB8};
    // The info pane's splitter.
    static constexpr QColor Splitter{0xC0, 0xC0, 0xC0};
    // Start of a property group header's gradient.
    static constexpr QColor GroupHeaderStart{0xC1, 0xC1, 0xC1};
    // Hint bars.
    static constexpr QColor HintFill{0xD1, 0xD1, 0xD6};
    // The colour pop-up's header.
    static constexpr QColor PopupHeaderFill{0xD3, 0xD3, 0xD3};
    // The track of a progress bar.
    static constexpr QColor ProgressTrack{0xD5, 0xDA, 0xE8};
    // The notify dialog's top bar.
    static constexpr QColor NotifyTopFill{0xE3, 0xE6, 0xEE};
    // Title bars of setting groups.
    static constexpr QColor GroupTitleFill{0xE8, 0xEC, 0xF7};
    // Header bars of the chart area manager.
    static constexpr QColor HeaderFill{0xEE, 0xF1, 0xF8};
    // Light boxes.
    static constexpr QColor BoxFill{0xF2, 0xF2, 0xF2};
    // The layer test dialog's page.
    static constexpr QColor PageFill{0xF2, 0xF3, 0xF7};
    // List fills of route details.
    static constexpr QColor ListFill{0xF2, 0xF4, 0xF8};
    // Read-only fields and pictures.
    static constexpr QColor ReadOnlyFill{0xF7, 0xF7, 0xF7};
    // The colour pop-up.
    static constexpr QColor PopupFill{0xFA, 0xFA, 0xFA};
    // A chart area that is available locally.
    static constexpr QColor AreaLocalFill{0xE3, 0xF4, 0xEE};
    // A chart area that is downloading.
    static constexpr QColor AreaDownloadingFill{0xE1, 0xE8, 0xFA};
    // A chart area with an update.
    static constexpr QColor AreaUpdateFill{0xFF, 0xF0, 0xDC};
    // A discontinued chart area.
    static constexpr QColor AreaDiscontinuedFill{0xEC, 0xEC, 0xEC};
    // A chart area whose delete resumes.
    static constexpr QColor AreaResumeDeleteFill{0xFF, 0xF8, 0xD6};
};

// The colour as a style sheet writes it: #rrggbb when opaque, else rgba(r, g, b, alpha).
QString CssColor(const QColor& aColor);
