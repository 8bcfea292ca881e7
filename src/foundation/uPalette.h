#pragma once

// The program's colours, in one place. Widgets paint with these values and build their style
// sheets from them (CssColor gives the form a style sheet takes), so a colour changes here and
// nowhere else. Names say what a colour is for; where two roles share a value they share the name.
// Core libraries below the user interface may use them too: the unit needs no widgets.

#include <QColor>
#include <QString>

struct TPalette {
    // ---- Text ----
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
    // Status text in error, error marks and the red states of bars, pies and queues.
    static constexpr QColor ErrorRed{0xFF, 0x00, 0x00};
    // Errors of the account page.
    static constexpr QColor AccountErrorText{0x80, 0x00, 0x00};
    // Errors and warnings of the synchronisation.
    static constexpr QColor SyncErrorText{0xD3, 0x2F, 0x2F};
    // Grey captions, hints, disabled labels and neutral glyphs.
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
    // Grey idle states: routes synchronising, nothing to update.
    static constexpr QColor IdleGrey{0x9E, 0x9E, 0x9E};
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

    // ---- Fills ----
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
    // Orange warning marks: an AIS target hidden on the map, a lifespan running out, the GPS glyph.
    static constexpr QColor WarningOrange{0xFF, 0xA5, 0x00};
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
    // The update badge of a chart area row and the pie's orange share.
    static constexpr QColor UpdateOrange{0xFF, 0x66, 0x00};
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
    // The route-ready button and the departure glyph.
    static constexpr QColor DepartureGreen{0x2E, 0x9E, 0x44};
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
    // Active labels and lamps: terminal, recorder, GPS, a shown AIS group.
    static constexpr QColor LabelActive{0x90, 0xEE, 0x90};
    // The backdrop of the reset page.
    static constexpr QColor ResetBackdrop{0x5A, 0x6E, 0x82};
    // The no-update-service bar of the reset page.
    static constexpr QColor NoServiceFill{0xF8, 0xD7, 0xA0};
    // Top of the first-start gradient.
    static constexpr QColor FirstTimeTop{0x7F, 0xB8, 0xE0};
    // Bottom of the first-start gradient.
    static constexpr QColor FirstTimeBottom{0x1F, 0x5F, 0x8F};

    // ---- Greys, borders and lines ----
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
    // Hint bars and the active marker page tab.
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

    // ---- Painted controls and translucent fills ----
    // The instrument strip's panels, three-quarters opaque.
    static constexpr QColor StripFill{0xFF, 0xFF, 0xFF, 0xBF};
    // The instrument strip's borders and a hidden AIS group, three-quarters opaque.
    static constexpr QColor StripBlue{0x46, 0x63, 0xCA, 0xBF};
    // The ship-centre panel while the ship is held centred.
    static constexpr QColor ShipCenteredFill{0x30, 0xB4, 0x95, 0xBF};
    // The default lamp fill.
    static constexpr QColor LedFill{0x30, 0xB4, 0x95};
    // The update panel of the instrument strip.
    static constexpr QColor UpdatePanelFill{0x3C, 0xB3, 0x71};
    // A glyph whose state is unknown.
    static constexpr QColor UnknownGlyph{0x96, 0x96, 0x96};
    // The compass's north needle and startup errors.
    static constexpr QColor SignalRed{0xE0, 0x20, 0x20};
    // Good states: lamps, lifespan bars, feedback and startup messages.
    static constexpr QColor OkGreen{0x00, 0x80, 0x00};
    // The map's control bars over the chart.
    static constexpr QColor MapControlsFill{0xFF, 0xFF, 0xFF, 0xC8};
    // The light ring of the ship dashboard.
    static constexpr QColor DashboardGlow{0xFF, 0xFF, 0xFF, 0x40};
    // The faint shade of a callout.
    static constexpr QColor CalloutShade{0x00, 0x00, 0x00, 0x0A};
    // The shadow of a route service tile.
    static constexpr QColor TileShadow{0x00, 0x00, 0x00, 0x6E};
    // The shadow of a floating window.
    static constexpr QColor FloatShadow{0x00, 0x00, 0x00, 0x78};
    // The shadow of a dialog card.
    static constexpr QColor DialogShadow{0x00, 0x00, 0x00, 0x99};
    // The marker page tab.
    static constexpr QColor MarkerTab{0xEF, 0xEF, 0xF4};
    // The key column of the property viewer.
    static constexpr QColor KeyFill{0xF0, 0xF8, 0xFF};
    // The title bar of an info box.
    static constexpr QColor InfoboxTitleFill{0xF5, 0xF5, 0xDC};
    // The harbour page's header strip.
    static constexpr QColor HarbourHeaderFill{0xE6, 0xE6, 0xE6};
    // Parts of the content pages.
    static constexpr QColor ContentPartFill{0xD7, 0xE4, 0xF2};
    // An item of the notices list.
    static constexpr QColor NoticeItemFill{0xE4, 0xE8, 0xF0};
    // A selected news item.
    static constexpr QColor NewsSelectedFill{0xE4, 0xE8, 0xF4};
    // Lines between news items.
    static constexpr QColor NewsDivider{0xDD, 0xDF, 0xE6};
    // A selected track.
    static constexpr QColor TrackSelectedFill{0xD6, 0xE8, 0xFA};
    // Details of a track.
    static constexpr QColor TrackDetailText{0x80, 0x86, 0x99};
    // A selected route.
    static constexpr QColor RouteSelectedFill{0xDD, 0xEB, 0xFA};
    // Details of a route.
    static constexpr QColor RouteDetailText{0x6E, 0x73, 0x80};
    // An uploaded route.
    static constexpr QColor UploadedText{0x2E, 0x7D, 0xD2};
    // The more button of a route.
    static constexpr QColor MoreButtonFill{0x5C, 0x6B, 0xC0};
    // The destination glyph of routes and tracks.
    static constexpr QColor DestinationGlyph{0xD0, 0x2E, 0x2E};
    // A selected search result.
    static constexpr QColor SearchSelectedFill{0xE8, 0xF0, 0xF8};
    // A search result's name.
    static constexpr QColor SearchResultText{0x20, 0x24, 0x28};
    // A search result's details.
    static constexpr QColor SearchDetailText{0x6B, 0x72, 0x7A};
    // Loading arcs and information marks.
    static constexpr QColor BusyGlyph{0x9A, 0xA3, 0xBF};
    // The used share of cache and library pies.
    static constexpr QColor PieGreen{0x5A, 0xB4, 0x99};
    // A synchronisation in progress.
    static constexpr QColor SyncInProgressIcon{0xF5, 0xA6, 0x23};
    // An upload of the synchronisation.
    static constexpr QColor SyncUploadIcon{0x1E, 0x6F, 0xD9};
    // A download of the synchronisation.
    static constexpr QColor SyncDownloadIcon{0x7B, 0x3F, 0xC4};
    // An update of the synchronisation.
    static constexpr QColor SyncUpdateIcon{0x00, 0x96, 0x88};
    // A synchronisation that succeeded.
    static constexpr QColor SyncOkIcon{0x2E, 0xA0, 0x43};
    // A queue with room.
    static constexpr QColor QueueRoom{0x00, 0xFA, 0x9A};
    // A queue that fills.
    static constexpr QColor QueueFilling{0xFF, 0xFF, 0x00};
    // The orange boat.
    static constexpr QColor BoatOrange{0xF7, 0x94, 0x21};
    // The green boat.
    static constexpr QColor BoatGreen{0x5A, 0xA0, 0x2C};
    // The blue boat.
    static constexpr QColor BoatBlue{0x35, 0x8D, 0xD1};
    // The ring round the picked colour.
    static constexpr QColor PickerRing{0x1E, 0x90, 0xFF};
    // The picked-colour swatch and empty inspector pictures.
    static constexpr QColor NeutralFill{0xE0, 0xE0, 0xE0};
    // The picked-colour swatch's border.
    static constexpr QColor SwatchBorder{0x64, 0x64, 0x64};
    // Axes of the AIS statistics chart.
    static constexpr QColor ChartAxis{0x69, 0x69, 0x69};
    // Lines of the blue board.
    static constexpr QColor BoardLine{0xA9, 0xA9, 0xA9};
    // Texts of the inspector's lists.
    static constexpr QColor InspectorText{0x60, 0x60, 0x60};
    // Frames of the inspector's pictures.
    static constexpr QColor InspectorFrame{0x90, 0x90, 0x90};
    // The cross over a missing picture.
    static constexpr QColor ImageListCross{0xB0, 0x30, 0x30};
    // The splash window's text.
    static constexpr QColor SplashText{0x1F, 0x3A, 0x5F};
    // The filled stars of a rating.
    static constexpr QColor RatingActive{0x00, 0x9A, 0xDA};
    // The filter button's glyph.
    static constexpr QColor FilterGlyph{0x55, 0x55, 0x55};
};

// The colour as a style sheet writes it: #rrggbb when opaque, else rgba(r, g, b, alpha).
QString CssColor(const QColor& aColor);
