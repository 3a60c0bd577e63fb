#pragma once
// The desktop check's report: what the observer (DesktopObserver.hpp) saw
// inside the program, one record a line, fields separated by tabs. Rectangles
// are four fields: x y width height.
//
//   platform NAME                  Qt's platform ("xcb", "wayland", ...)
//   phase NAME                     the records up to the next phase are its own
//   screen RECT                    the main window's screen, its available area
//   window KIND NAME RECT          a shown top-level window and its frame;
//                                  KIND main | window | question | alert
//   main INSIDE_WIDTH INSIDE_HEIGHT  the main window's inside
//   abort SHOWN RECT GLOBAL_RECT   Abort in the main window's inside and on the
//                                  screen; SHOWN 1 when it and its ancestors
//                                  are shown
//   abort-region RECT              a piece of Abort's unobscured region, in the
//                                  main window's inside
//   abort-covered X Y WIDGET       a point of Abort where another widget is
//   keys TARGET                    stray keys were typed, to TARGET's focus
//   field-changed NAME BEFORE AFTER  a field the keys changed
//   setting-changed KEY            a setting the keys changed
//   entry TEXT WHEN PANEL SHOWN FOCUSED FOCUS ASKED
//                                  a Windows menu entry triggered (WHEN opened
//                                  or reopened): the panel or document it
//                                  showed (titled TEXT, else the one that came
//                                  into sight, else the one with the keyboard;
//                                  "-" when none), whether it shows (1/0) and
//                                  holds the keyboard (1/0), where the keyboard
//                                  is, and whether it asked a question (1/0),
//                                  which was declined
//   question TITLE TEXT KEY ANSWERED POSITION
//                                  a question (or a message inside the main
//                                  window), answered with KEY (Enter the first
//                                  time a question is asked, Escape the next)
//                                  typed where its keyboard is; ANSWERED 1 when
//                                  the key answered it (else it was declined);
//                                  the positioner's place as it was answered
//   position TEXT                  the positioner's place as the manual
//                                  controls show it ("-" when they do not)
//   alert TEXT                     a message that only tells, in a window of
//                                  its own
//   abort-shortcut KEYS PANEL ACTIVE STOPPED
//                                  Abort's shortcut ("-" when none) typed with
//                                  the keyboard in PANEL; ACTIVE 1 when its
//                                  window was the active one (a desktop with
//                                  no keyboard activates none), STOPPED 1 when
//                                  the print stopped
//   timeout WHAT                   a step that did not come about in time
//   end                            the report is whole

#include <QLatin1String>

namespace Dotfield::DesktopCheck::Record {

inline constexpr QLatin1String platform{"platform"};
inline constexpr QLatin1String phase{"phase"};
inline constexpr QLatin1String screen{"screen"};
inline constexpr QLatin1String window{"window"};
inline constexpr QLatin1String main{"main"};
inline constexpr QLatin1String abort{"abort"};
inline constexpr QLatin1String abortRegion{"abort-region"};
inline constexpr QLatin1String abortCovered{"abort-covered"};
inline constexpr QLatin1String keys{"keys"};
inline constexpr QLatin1String fieldChanged{"field-changed"};
inline constexpr QLatin1String settingChanged{"setting-changed"};
inline constexpr QLatin1String entry{"entry"};
inline constexpr QLatin1String question{"question"};
inline constexpr QLatin1String position{"position"};
inline constexpr QLatin1String alert{"alert"};
inline constexpr QLatin1String abortShortcut{"abort-shortcut"};
inline constexpr QLatin1String timeout{"timeout"};
inline constexpr QLatin1String end{"end"};

// The phases every report has.
inline constexpr QLatin1String start{"start"};
inline constexpr QLatin1String document{"document"};
inline constexpr QLatin1String printing{"printing"};

// Window kinds.
inline constexpr QLatin1String mainKind{"main"};
inline constexpr QLatin1String windowKind{"window"};
inline constexpr QLatin1String questionKind{"question"};
inline constexpr QLatin1String alertKind{"alert"};

} // namespace Dotfield::DesktopCheck::Record
