// The default viewer: its argument, its loaders and its window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <cstdio>
#include <deque>
#include <memory>

#include "formats/loading_fixtures.h"
#include "graphics/jpeg_codec.h"
#include "support/dialog_script.h"
#include "support/exif_fixture.h"
#include "support/special_files.h"
#include "support/temp_dir.h"
#include "ui/scale.h"
#include "viewer/viewer_core.h"
#include "viewer/viewer_window.h"

namespace {

using graphics::Bitmap;
using viewer::PictureKind;

// Folder handed to the loaders as their plug-in folder; KindsOfPlugins on it reports both PNG and
// GIF support, so every format below can load.
const std::string kPlugins = TOVRA_BIN_DIR;

// Only a trailing comma followed by a path whose last component is exactly pelmo.exe, lowercase,
// is cut off. So "/p/x,pelmo.exe,/tools/pelmo.exe" keeps "/p/x,pelmo.exe", because only the last
// comma splits. Entries ending show.exe, PELMO.EXE or a trailing slash are kept whole.
TEST(ViewerArgument, SplitsOffItsOwnPathAtTheLastCommaOnly) {
  const struct {
    const char* argument;
    const char* picture;
  } cases[] = {
      {"", ""},
      {"/p/a.jpg", "/p/a.jpg"},
      {"/p/a.jpg,/tools/pelmo.exe", "/p/a.jpg"},
      {"/p/a.jpg,pelmo.exe", "/p/a.jpg"},
      {"/p/with, comma/b,c.jpg,/opt/my tools/pelmo.exe", "/p/with, comma/b,c.jpg"},
      {"/p/b,c.jpg", "/p/b,c.jpg"},
      {"/p/a.jpg,/tools/show.exe", "/p/a.jpg,/tools/show.exe"},
      {"/p/a.jpg,/tools/pelmo.exe/", "/p/a.jpg,/tools/pelmo.exe/"},
      {"/p/a.jpg,/tools/PELMO.EXE", "/p/a.jpg,/tools/PELMO.EXE"},
      {"/p/x,pelmo.exe,/tools/pelmo.exe", "/p/x,pelmo.exe"},
      {"/p/pelmo.exe", "/p/pelmo.exe"},
      {",/tools/pelmo.exe", ""},
  };
  // The argument is streamed on failure, so a failing case names its own input.
  for (const auto& c : cases) EXPECT_EQ(viewer::PicturePathFromArgument(c.argument), c.picture) << c.argument;
  EXPECT_EQ(viewer::JoinArguments({}), "");
  // The pieces are joined with single spaces. A path that the shell split at a space, "/p/my" and
  // "photo.jpg,...", comes back whole before the comma split.
  EXPECT_EQ(viewer::JoinArguments({"/p/my", "photo.jpg,/t/pelmo.exe"}), "/p/my photo.jpg,/t/pelmo.exe");
}

// The content signature decides the kind. The extension is a separate fallback, checked further
// down in this test.
TEST(ViewerKind, SignatureFirstThenExtension) {
  const struct {
    std::string bytes;
    PictureKind kind;
  } signatures[] = {
      {"BM....", PictureKind::Bmp},
      {"\xFF\xD8\xFF\xE0", PictureKind::Jpeg},
      {"\x89PNG\r\n\x1a\n", PictureKind::Png},
      {"GIF87a", PictureKind::Gif},
      {"GIF89a", PictureKind::Gif},
      {"GIF90a", PictureKind::Unknown},
      {"B", PictureKind::Unknown},
      {"", PictureKind::Unknown},
      {"\x89PNG", PictureKind::Unknown},
  };
  for (const auto& s : signatures) {
    EXPECT_EQ(viewer::KindFromSignature(reinterpret_cast<const unsigned char*>(s.bytes.data()), s.bytes.size()),
              s.kind)
        << s.bytes;
  }
  const struct {
    const char* path;
    PictureKind kind;
  } names[] = {
      {"a.BMP", PictureKind::Bmp},   {"a.jpeg", PictureKind::Jpeg}, {"a.JPG", PictureKind::Jpeg},
      {"a.png", PictureKind::Png},   {"a.Gif", PictureKind::Gif},   {"a.txt", PictureKind::Unknown},
      {"jpg", PictureKind::Unknown}, {"/d.png/x", PictureKind::Unknown},
  };
  // Extensions match in any letter case but only after a dot in the last path component. So "jpg"
  // alone and "/d.png/x" are Unknown.
  for (const auto& n : names) EXPECT_EQ(viewer::KindFromExtension(n.path), n.kind) << n.path;
}

// Each file carries a name that disagrees with its content, or no extension at all. The pattern
// check proves the loader picks the format by its bytes, and reads both 8-bit and 24-bit BMPs at
// full 11×7 size.
TEST(ViewerLoading, EveryFormatAtFullSizeWhateverItsName) {
  testsupport::TempDir dir;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a.bmp", fixtures::MakeBmp(11, 7, 8)},
      {"bmp_named.dat", fixtures::MakeBmp(11, 7, 24)},
      {"b.png", fixtures::MakePng(11, 7)},
      {"png_named.jpg", fixtures::MakePng(11, 7)},
      {"c.GIF", fixtures::MakeGif(11, 7)},
      {"gif without extension", fixtures::MakeGif(11, 7)},
  };
  for (const auto& c : cases) {
    Bitmap b;
    // LoadViewerPicture throws on failure. Here any throw fails the whole test, because no catch
    // is present.
    viewer::LoadViewerPicture(dir.Write(c.name, c.bytes), kPlugins, b);
    SCOPED_TRACE(c.name);
    fixtures::ExpectPattern(b, 11, 7);
  }
  // The JPEG is written with no extension at all. It must still be found by signature and loaded
  // at full 1200×900 size, not reduced.
  Bitmap big(1200, 900);
  big.FillRect({0, 0, 1200, 900}, 0x00FF00);
  graphics::SaveJpegFile(dir / "photo", big, 90);
  Bitmap j;
  viewer::LoadViewerPicture(dir / "photo", kPlugins, j);
  EXPECT_EQ(j.Width(), 1200);
  EXPECT_EQ(j.Height(), 900);
  // JPEG is lossy at quality 90, so the green channel is only required to stay above 240 of 255
  // rather than equal 255.
  EXPECT_GT((j.PixelColor(600, 450) >> 8) & 0xFF, 240u);
}

// Both TIFF byte orders and all eight orientation values are tried. Each must come out 64×32 with
// the same quadrant layout, so the loader turns the pixels by the tag.
TEST(ViewerLoading, TaggedPhotosAreShownUpright) {
  testsupport::TempDir dir;
  for (auto order : {testsupport::ByteOrder::Intel, testsupport::ByteOrder::Motorola}) {
    for (int o = 1; o <= 8; ++o) {
      SCOPED_TRACE(o);
      // Named as cameras name them, and without a name that tells.
      for (const char* name : {"IMG_0001.JPG", "photo"}) {
        const std::vector<uint8_t> bytes = testsupport::TaggedJpeg(64, 32, o, order);
        const std::string path = dir.Write(name, testsupport::AsString(bytes));
        Bitmap b;
        viewer::LoadViewerPicture(path, kPlugins, b);
        EXPECT_EQ(b.Width(), 64);
        EXPECT_EQ(b.Height(), 32);
        EXPECT_EQ(testsupport::QuadrantLayout(b), "RGBY");
      }
    }
  }
  // Here the directory offset points outside the data. The picture comes out 32×64, not the 64×32
  // that an honoured tag gives, so the damaged tag is not applied and the load still succeeds.
  const std::string lying = dir.Write(
      "lying.jpg", testsupport::AsString(testsupport::TaggedJpeg(64, 32, 6, testsupport::ByteOrder::Intel,
                                                                 testsupport::ExifDamage::IfdOutside)));
  Bitmap b;
  viewer::LoadViewerPicture(lying, kPlugins, b);
  EXPECT_EQ(b.Width(), 32);
  EXPECT_EQ(b.Height(), 64);
}

// Every failure must throw PictureError with a non-empty message and leave the bitmap empty. Where
// the expected reason is "", find always matches, so only the non-empty check at 164 applies.
TEST(ViewerLoading, WhatCannotBeShownGivesAReason) {
  testsupport::TempDir dir;
  testsupport::TempDir noPlugins;
  const std::string png = fixtures::MakePng(20, 20);
  const struct {
    std::string path;
    std::string folder;
    const char* reason;
  } cases[] = {
      {dir.Write("notes.txt", "hello"), kPlugins, "not a picture format"},
      {dir.Write("empty.bmp", ""), kPlugins, ""},
      {dir.Write("cut.bmp", fixtures::MakeBmp(8, 8, 24).substr(0, 40)), kPlugins, ""},
      {dir.Write("cut.png", png.substr(0, png.size() - 30)), kPlugins, "damaged"},
      {dir.Write("ok.png", png), noPlugins.path(), "No plug-in"},
      {dir / "missing.jpg", kPlugins, "cannot be opened"},
      {dir.MakeDir("folder.jpg"), kPlugins, "folder"},
  };
  // A load that does not throw is itself a failure, reported with the path.
  for (const auto& c : cases) {
    Bitmap b;
    try {
      viewer::LoadViewerPicture(c.path, c.folder, b);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const graphics::PictureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.path << ": " << e.what();
      EXPECT_STRNE(e.what(), "");
    }
    // Checked outside the try, so a failed load must not leave a partly filled bitmap behind.
    EXPECT_TRUE(b.Empty()) << c.path;
  }
}

// FIFOs and devices given picture extensions must be refused by their file type, with an exact
// message. The test must end instead of blocking on the read.
TEST(ViewerLoading, SpecialFilesNamedLikePicturesAreRefusedWithoutWaiting) {
  testsupport::TempDir dir;
  for (const std::string ext : {".jpg", ".png", ".gif", ".bmp"}) {
    for (const auto& [what, path] : testsupport::MakeSpecialFiles(dir.path(), ext)) {
      // Only the FIFO case hands the unblocker a real path. Other kinds get a name under the
      // temporary folder that is never created.
      testsupport::FifoUnblocker unblock(what == "FIFO" ? path : dir / "none");
      Bitmap b;
      try {
        viewer::LoadViewerPicture(path, kPlugins, b);
        ADD_FAILURE() << path << " loaded";
      } catch (const graphics::PictureError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read file \"" + path + "\": " +
                                             (what == "FIFO" ? "is a FIFO, not a picture file" : "is a device, not a picture file"))
            << path;
      }
      EXPECT_TRUE(b.Empty()) << path;
    }
  }
}

// The picture's own name contains ", " and the argument adds a comma and a pelmo.exe path. Only
// that trailing part is stripped before the file is opened.
TEST(ViewerWindow, ShowsThePictureNamedByTheArgument) {
  testsupport::TempDir dir;
  testsupport::DialogScript script;
  const std::string path = dir.Write("pic, with comma.bmp", fixtures::MakeBmp(30, 20, 24));
  std::unique_ptr<viewer::ViewerWindow> w(viewer::OpenViewer(path + ",/opt/tovra/pelmo.exe", kPlugins));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Picture().width(), 30);
  EXPECT_EQ(w->Picture().height(), 20);
  // The pixel at (1,0) is compared with the fixture pattern, after masking off the alpha byte.
  EXPECT_EQ(w->Picture().pixel(1, 0) & 0xFFFFFF, fixtures::PatternRgb(1, 0));
  EXPECT_NE(w->windowTitle().toStdString().find("pic, with comma.bmp"), std::string::npos);
  // DialogScript records message boxes instead of showing them. An empty list means the load
  // raised no message box.
  EXPECT_TRUE(script.boxes.empty());
}

// A file with a JPEG signature but no valid data yields a null window. Exactly one OK box is
// captioned "Pelmo" and names the path.
TEST(ViewerWindow, AnUnreadableFileGivesOneMessageAndNoWindow) {
  testsupport::TempDir dir;
  testsupport::DialogScript script;
  const std::string path = dir.Write("broken.jpg", "\xFF\xD8\xFF\xE0 broken");
  std::unique_ptr<viewer::ViewerWindow> w(viewer::OpenViewer(path + ",/x/pelmo.exe", kPlugins));
  EXPECT_FALSE(w);
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].caption, "Pelmo");
  EXPECT_EQ(script.boxes[0].buttons, ui::MB_OK);
  EXPECT_NE(script.boxes[0].text.find(path), std::string::npos);
}

// An empty argument, or one holding only the pelmo.exe part, opens the chooser once, in the
// current directory. An empty answer means no window and no box. An unreadable answer gives one
// box.
TEST(ViewerWindow, WithoutAPictureItAsksForOne) {
  testsupport::TempDir dir;
  const std::string good = dir.Write("chosen.bmp", fixtures::MakeBmp(12, 9, 24));
  const std::string bad = dir.Write("chosen.png", "\x89PNG\r\n\x1a\n but no more");
  const struct {
    std::string answer;
    bool window;
    size_t boxes;
  } cases[] = {{good, true, 0}, {"", false, 0}, {bad, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    testsupport::DialogScript script;
    std::vector<std::string> askedIn;
    // The chooser captures c and askedIn by reference, which is why it is cleared at 247 before
    // they go out of scope.
    viewer::SetPictureChooser([&](const std::string& folder) {
      askedIn.push_back(folder);
      return c.answer;
    });
    for (const char* argument : {"", ",/opt/tovra/pelmo.exe"}) {
      askedIn.clear();
      script.boxes.clear();
      std::unique_ptr<viewer::ViewerWindow> w(viewer::OpenViewer(argument, kPlugins));
      ASSERT_EQ(askedIn.size(), 1u) << argument;
      EXPECT_EQ(askedIn[0], QDir::currentPath().toStdString());
      EXPECT_EQ(static_cast<bool>(w), c.window) << argument;
      ASSERT_EQ(script.boxes.size(), c.boxes) << argument;
      if (w) {
        EXPECT_EQ(w->Picture().size(), QSize(12, 9));
      }
      if (c.boxes) {
        EXPECT_EQ(script.boxes[0].caption, "Pelmo");
        // rfind with position 0 is a starts-with test. The box text must begin with a fixed line,
        // a newline, the path and another newline.
        EXPECT_EQ(script.boxes[0].text.rfind("画像を表示できません\n" + bad + "\n", 0), 0u) << script.boxes[0].text;
      }
    }
    viewer::SetPictureChooser(nullptr);
  }
}

// Each O press calls the chooser with the folder of the picture now shown. The answers in order
// are an unreadable file, a good one, and a cancel.
TEST(ViewerWindow, TheOpenKeyAsksAgainAndAnUnreadableChoiceKeepsThePicture) {
  testsupport::TempDir dir;
  testsupport::DialogScript script;
  const std::string first = dir.Write("a.bmp", fixtures::MakeBmp(10, 10, 24));
  dir.Write("sub/b.bmp", fixtures::MakeBmp(6, 4, 24));
  dir.Write("sub/c.bmp", fixtures::MakeBmp(5, 5, 24));
  const std::string broken = dir.Write("sub/broken.jpg", "\xFF\xD8\xFF not really");
  std::unique_ptr<viewer::ViewerWindow> w(viewer::OpenViewer(first, kPlugins));
  ASSERT_TRUE(w);
  std::deque<std::string> answers = {broken, dir / "sub/c.bmp", ""};
  std::vector<std::string> askedIn;
  viewer::SetPictureChooser([&](const std::string& folder) {
    askedIn.push_back(folder);
    std::string a = answers.front();
    answers.pop_front();
    return a;
  });
  QKeyEvent open(QEvent::KeyPress, Qt::Key_O, Qt::NoModifier);
  QApplication::sendEvent(w.get(), &open);
  // The unreadable choice raises one box but keeps the 10×10 picture, and the next chooser call
  // still starts in dir.
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(w->Picture().size(), QSize(10, 10));
  QApplication::sendEvent(w.get(), &open);
  EXPECT_EQ(w->Picture().size(), QSize(5, 5));
  // After a good choice the folder list is rebuilt from sub. broken.jpg counts by its extension,
  // so the order is b.bmp, broken.jpg, c.bmp and c.bmp is 3 of 3.
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("c.bmp - 5×5 - 3 / 3 - Pelmo"));
  QApplication::sendEvent(w.get(), &open);
  // An empty answer from the chooser keeps the current picture.
  EXPECT_EQ(w->Picture().size(), QSize(5, 5));
  EXPECT_EQ(askedIn, (std::vector<std::string>{dir.path(), dir.path(), dir / "sub"}));
  viewer::SetPictureChooser(nullptr);
}

TEST(ViewerFolder, PicturesTheViewerReadsInByteOrder) {
  testsupport::TempDir dir;
  for (const char* name : {"b.jpg", "a.BMP", "A.bmp", "\xE3\x81\x82.png", "c.gif", "d.txt", ".hidden.jpg",
                           "f.jpeg", "Z.png", "noext", "g.Gif"}) {
    dir.Write(name, "x");
  }
  dir.MakeDir("e.jpg");
  const struct {
    viewer::PluginKinds kinds;
    std::vector<std::string> names;
  } cases[] = {
      {{false, false}, {"A.bmp", "a.BMP", "b.jpg", "f.jpeg"}},
      {{true, false}, {"A.bmp", "Z.png", "a.BMP", "b.jpg", "f.jpeg", "\xE3\x81\x82.png"}},
      {{true, true}, {"A.bmp", "Z.png", "a.BMP", "b.jpg", "c.gif", "f.jpeg", "g.Gif", "\xE3\x81\x82.png"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> want;
    for (const auto& n : c.names) want.push_back(dir / n);
    EXPECT_EQ(viewer::FolderPictures(dir.path(), c.kinds), want) << c.kinds.png << c.kinds.gif;
  }
  // A missing folder gives an empty list, not an error.
  EXPECT_TRUE(viewer::FolderPictures(dir / "missing", {true, true}).empty());

  const viewer::PluginKinds both = viewer::KindsOfPlugins(kPlugins);
  EXPECT_TRUE(both.png);
  EXPECT_TRUE(both.gif);
  // A folder with no plug-ins reports neither PNG nor GIF.
  const viewer::PluginKinds none = viewer::KindsOfPlugins(dir.path());
  EXPECT_FALSE(none.png || none.gif);
}

// PlaceInList returns the index of the path, inserting it in byte order if it is absent. So
// "/p/c.dat" lands between b and d, and the UTF-8 name lands at the end, at index 4.
TEST(ViewerFolder, PlacingAndStepping) {
  std::vector<std::string> list = {"/p/b.jpg", "/p/d.jpg"};
  EXPECT_EQ(viewer::PlaceInList(list, "/p/d.jpg"), 1u);
  EXPECT_EQ(viewer::PlaceInList(list, "/p/c.dat"), 1u);
  EXPECT_EQ(viewer::PlaceInList(list, "/p/a"), 0u);
  EXPECT_EQ(viewer::PlaceInList(list, "/p/\xC3\xA9.jpg"), 4u);
  EXPECT_EQ(list, (std::vector<std::string>{"/p/a", "/p/b.jpg", "/p/c.dat", "/p/d.jpg", "/p/\xC3\xA9.jpg"}));

  using viewer::Step;
  const struct {
    size_t current, count;
    Step step;
    size_t want;
  } steps[] = {
      {2, 5, Step::Next, 3},     {4, 5, Step::Next, 4},     {2, 5, Step::Previous, 1},
      {0, 5, Step::Previous, 0}, {3, 5, Step::First, 0},    {1, 5, Step::Last, 4},
      {0, 1, Step::Next, 0},     {0, 0, Step::Next, 0},     {0, 0, Step::Last, 0},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(viewer::StepIndex(s.current, s.count, s.step), s.want)
        << s.current << " of " << s.count << " step " << static_cast<int>(s.step);
  }
}

// FitInto scales down to fit the room, keeping the aspect ratio, and never enlarges. For example,
// 3000×1000 in 720×540 scales by 720/3000 = 0.24, giving 720×240. 1000×3000 scales by 0.18, giving
// 180×540.
TEST(ViewerSize, FittingAndScreenPixels) {
  using viewer::Extent;
  const struct {
    Extent picture, room, want;
  } fits[] = {
      {{100, 80}, {720, 540}, {100, 80}},     {{720, 540}, {720, 540}, {720, 540}},
      {{2000, 1500}, {720, 540}, {720, 540}}, {{3000, 1000}, {720, 540}, {720, 240}},
      {{1000, 3000}, {720, 540}, {180, 540}}, {{10000, 1}, {100, 100}, {100, 1}},
      {{0, 0}, {100, 100}, {0, 0}},           {{50, 50}, {0, 0}, {1, 1}},
  };
  for (const auto& f : fits) {
    const Extent got = viewer::FitInto(f.picture, f.room);
    EXPECT_EQ(got, f.want) << f.picture.width << "x" << f.picture.height << " in " << f.room.width << "x"
                           << f.room.height << " gave " << got.width << "x" << got.height;
  }
  const struct {
    Extent pixels;
    double ratio;
    Extent want;
  } ratios[] = {
      {{640, 480}, 1.0, {640, 480}}, {{640, 480}, 2.0, {320, 240}}, {{641, 481}, 2.0, {321, 241}},
      {{300, 200}, 1.5, {200, 134}}, {{640, 480}, 0.0, {640, 480}},
  };
  for (const auto& r : ratios) {
    EXPECT_EQ(viewer::OneToOneSize(r.pixels, r.ratio), r.want) << r.ratio;
  }
}

// Three pictures of different sizes, one read by each kind of loader.
struct SteppingFolder {
  testsupport::TempDir dir;
  std::string a = dir.Write("a.bmp", fixtures::MakeBmp(30, 20, 24));
  std::string b = dir.Write("b.png", fixtures::MakePng(20, 10));
  std::string c = dir.Write("c.gif", fixtures::MakeGif(11, 7));
};

// Right, Down and PageDown step forward. Left, Up and PageUp step back, and Home and End jump to
// the ends. Every step clamps at the ends. ShowAt sets the starting place before each key.
TEST(ViewerWindow, KeysStepThroughTheFolder) {
  SteppingFolder f;
  testsupport::DialogScript script;
  const struct {
    Qt::Key key;
    size_t from, to;
  } keys[] = {
      {Qt::Key_Right, 1, 2}, {Qt::Key_Down, 0, 1},  {Qt::Key_PageDown, 1, 2}, {Qt::Key_Right, 2, 2},
      {Qt::Key_Left, 1, 0},  {Qt::Key_Up, 2, 1},    {Qt::Key_PageUp, 1, 0},   {Qt::Key_Left, 0, 0},
      {Qt::Key_Home, 2, 0},  {Qt::Key_End, 0, 2},
  };
  // The title format is name, pixel size, place as "i / n", then "Pelmo".
  const char* titles[] = {"a.bmp - 30×20 - 1 / 3 - Pelmo", "b.png - 20×10 - 2 / 3 - Pelmo",
                          "c.gif - 11×7 - 3 / 3 - Pelmo"};
  const QSize sizes[] = {{30, 20}, {20, 10}, {11, 7}};
  // Opening the middle file places it at index 1 in the folder listing.
  std::unique_ptr<viewer::ViewerWindow> w(viewer::OpenViewer(f.b + ",/x/pelmo.exe", kPlugins));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8(titles[1]));
  for (const auto& k : keys) {
    w->ShowAt(k.from);
    QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &press);
    EXPECT_EQ(w->Position(), k.to) << "key " << k.key << " from " << k.from;
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(titles[k.to])) << "key " << k.key;
    EXPECT_EQ(w->Picture().size(), sizes[k.to]);
  }
  w->ShowAt(0);
  EXPECT_EQ(w->Picture().pixel(1, 0) & 0xFFFFFF, fixtures::PatternRgb(1, 0));
  EXPECT_TRUE(script.boxes.empty());
}

// bb.dat is not listed by extension. It is still placed by byte order between b.png and c.gif,
// making it 3 of 4, and End moves to c.gif as 4 of 4.
TEST(ViewerWindow, APictureNamedUnusuallyStillHasItsPlace) {
  SteppingFolder f;
  const std::string odd = f.dir.Write("bb.dat", fixtures::MakeBmp(4, 4, 24));
  std::unique_ptr<viewer::ViewerWindow> w(viewer::OpenViewer(odd, kPlugins));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("bb.dat - 4×4 - 3 / 4 - Pelmo"));
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QApplication::sendEvent(w.get(), &end);
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("c.gif - 11×7 - 4 / 4 - Pelmo"));
}

// A neighbour that cannot be read is shown as a null picture with a Problem text. Its title has no
// size, and no box appears. Stepping on to a readable picture clears the Problem.
TEST(ViewerWindow, AnUnreadableNeighbourIsSaidInTheWindowWithoutABox) {
  SteppingFolder f;
  testsupport::DialogScript script;
  f.dir.Write("bb.jpg", "\xFF\xD8\xFF\xE0 cut short");
  std::unique_ptr<viewer::ViewerWindow> w(viewer::OpenViewer(f.b, kPlugins));
  ASSERT_TRUE(w);
  w->show();
  QKeyEvent next(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(w.get(), &next);
  EXPECT_TRUE(w->Picture().isNull());
  EXPECT_FALSE(w->Problem().empty());
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("bb.jpg - 3 / 4 - Pelmo"));
  QApplication::sendEvent(w.get(), &next);
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("c.gif - 11×7 - 4 / 4 - Pelmo"));
  EXPECT_TRUE(w->Problem().empty());
  QApplication::sendEvent(w.get(), &next);
  // c.gif is deleted while still in the list, so stepping back and forward again loads it from
  // disk and reports "cannot be opened".
  std::remove(f.c.c_str());
  QKeyEvent prev(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(w.get(), &prev);
  QApplication::sendEvent(w.get(), &next);
  EXPECT_TRUE(w->Picture().isNull());
  EXPECT_NE(w->Problem().find("cannot be opened"), std::string::npos) << w->Problem();
  EXPECT_TRUE(script.boxes.empty());
  // Escape hides the window even while a Problem is shown.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(w.get(), &esc);
  EXPECT_FALSE(w->isVisible());
}

// A picture larger than the screen opens fitted to the viewport. F switches to one-to-one and a
// double click on the viewport switches back. A picture that already fits opens at one-to-one and
// stays 100×80 when fitted.
TEST(ViewerWindow, ALargePictureOpensFittedAndTheKeyOrDoubleClickSwitches) {
  testsupport::TempDir dir;
  const std::string big = dir.Write("big.bmp", fixtures::MakeBmp(2400, 1200, 24));
  const std::string small = dir.Write("small.bmp", fixtures::MakeBmp(100, 80, 24));
  std::unique_ptr<viewer::ViewerWindow> w(viewer::OpenViewer(big, kPlugins));
  ASSERT_TRUE(w);
  w->show();
  const QSize room = w->screen()->availableSize();
  // The test needs a screen smaller than 2400×1200 in at least one direction, or fitting would not
  // shrink the picture.
  ASSERT_TRUE(room.width() < 2400 || room.height() < 1200) << "the screen is larger than the picture";
  EXPECT_TRUE(w->Fitted());
  EXPECT_LE(w->width(), room.width());
  EXPECT_LE(w->height(), room.height());
  const QSize fitted = w->ShownSize();
  EXPECT_LE(fitted.width(), w->viewport()->width());
  EXPECT_LE(fitted.height(), w->viewport()->height());
  // The picture is 2:1, and the tolerance of 2 allows for rounding when scaled.
  EXPECT_NEAR(fitted.width(), fitted.height() * 2, 2);
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("big.bmp - 2400×1200 - 1 / 2 - Pelmo"));

  QKeyEvent f(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier);
  QApplication::sendEvent(w.get(), &f);
  EXPECT_FALSE(w->Fitted());
  EXPECT_EQ(w->ShownSize(), QSize(2400, 1200));
  const QPointF at(10, 10);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->viewport()->mapToGlobal(at), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w->viewport(), &dbl);
  EXPECT_TRUE(w->Fitted());
  EXPECT_EQ(w->ShownSize(), fitted);

  // Fitted follows the window's size.
  w->resize(w->width() / 2, w->height() / 2);
  EXPECT_LE(w->ShownSize().width(), w->viewport()->width());
  EXPECT_LT(w->ShownSize().width(), fitted.width());

  // A picture that fits opens at 1:1 and is never enlarged.
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QApplication::sendEvent(w.get(), &end);
  EXPECT_FALSE(w->Fitted());
  EXPECT_EQ(w->ShownSize(), QSize(100, 80));
  QApplication::sendEvent(w.get(), &f);
  EXPECT_TRUE(w->Fitted());
  EXPECT_EQ(w->ShownSize(), QSize(100, 80));
}

// Stepping resizes the window by the change in picture size: 400×300 to 250×200 is exactly 150×100
// smaller. An unreadable picture keeps the size, and a maximized window is not resized.
TEST(ViewerWindow, StepsResizeToThePictureUnlessMaximizedOrNothingToShow) {
  testsupport::TempDir dir;
  const std::string a = dir.Write("a.bmp", fixtures::MakeBmp(400, 300, 24));
  dir.Write("b.bmp", fixtures::MakeBmp(250, 200, 24));
  dir.Write("c.jpg", "\xFF\xD8\xFF\xE0 cut short");
  std::unique_ptr<viewer::ViewerWindow> w(viewer::OpenViewer(a, kPlugins));
  ASSERT_TRUE(w);
  w->show();
  const QSize first = w->size();
  QKeyEvent next(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(w.get(), &next);  // b.bmp: a smaller window
  const QSize second = w->size();
  EXPECT_EQ(first - second, QSize(150, 100));
  QApplication::sendEvent(w.get(), &next);  // c.jpg cannot be read
  EXPECT_TRUE(w->Picture().isNull());
  EXPECT_EQ(w->size(), second);

  w->showMaximized();
  // processEvents lets the maximize take effect before its state and size are read.
  QApplication::processEvents();
  ASSERT_TRUE(w->windowState() & Qt::WindowMaximized);
  const QSize maximized = w->size();
  QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
  QApplication::sendEvent(w.get(), &home);
  EXPECT_EQ(w->Position(), 0u);
  EXPECT_EQ(w->size(), maximized);
}

// An unrelated key such as A leaves the window open. Escape and Q close it, whether a picture is
// loaded or the window was built empty.
TEST(ViewerWindow, EscapeAndQCloseItWithOrWithoutAPicture) {
  testsupport::TempDir dir;
  const std::string pic = dir.Write("p.bmp", fixtures::MakeBmp(8, 8, 24));
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Q}) {
    for (bool withPicture : {true, false}) {
      std::unique_ptr<viewer::ViewerWindow> w(withPicture ? viewer::OpenViewer(pic, kPlugins)
                                                          : new viewer::ViewerWindow(kPlugins));
      ASSERT_TRUE(w);
      EXPECT_EQ(w->Picture().isNull(), !withPicture);
      w->show();
      ASSERT_TRUE(w->isVisible());
      QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
      QApplication::sendEvent(w.get(), &other);
      EXPECT_TRUE(w->isVisible());
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(w.get(), &press);
      EXPECT_FALSE(w->isVisible()) << "key " << key << (withPicture ? " with" : " without") << " a picture";
    }
  }
}

// ui::S scales design sizes by the test factor. The empty window is 480×360 design pixels, so 720
// wide at 1.5.
TEST(ViewerWindow, FollowsTheDesktopsDpi) {
  // Window sizes are design pixels at 120 dpi; the picture itself keeps one
  // picture pixel per screen pixel whatever the dpi.
  testsupport::TempDir dir;
  const std::string pic = dir.Write("p.bmp", fixtures::MakeBmp(40, 30, 24));
  for (double factor : {1.0, 1.5}) {
    ui::SetScaleFactorForTesting(factor);
    viewer::ViewerWindow empty(kPlugins);
    EXPECT_EQ(empty.size(), QSize(ui::S(480), ui::S(360)));
    EXPECT_EQ(empty.width(), static_cast<int>(480 * factor));
    std::unique_ptr<viewer::ViewerWindow> w(viewer::OpenViewer(pic, kPlugins));
    ASSERT_TRUE(w);
    // The shown size in logical units equals picture pixels divided by the device pixel ratio,
    // giving one picture pixel per screen pixel.
    EXPECT_EQ(w->ShownSize(), QSize(40, 30) / w->devicePixelRatioF());
  }
  // The factor is set back to 0 so later tests are not run at 1.5.
  ui::SetScaleFactorForTesting(0);
}

}  // namespace
