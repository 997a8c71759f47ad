// Finding the decoder plug-ins beside the executable, and the filter box and
// format table made from them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "app/tovra1.h"
#include "browser/plugin_discovery.h"
#include "forms/form1.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace {

using Strings = std::vector<std::string>;

// Copies a plug-in from the build output folder TOVRA_BIN_DIR into the test folder; an ASSERT here
// ends only this helper, so a missing file also shows as later failures.
void CopyBuilt(const std::string& builtName, const std::string& to) {
  std::ifstream in(std::string(TOVRA_BIN_DIR) + "/" + builtName, std::ios::binary);
  ASSERT_TRUE(in) << builtName;
  {
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
  }
  // As built, whatever the umask: group and others may not write it.
  ASSERT_EQ(::chmod(to.c_str(), 0755), 0) << to;
}

// SetUp points the executable path at dir/tovra so discovery searches dir; TearDown clears that
// before destroying the windows.
class PluginDiscovery : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateWindows();
    platform::SetExecutablePathForTesting(dir / "tovra");
  }
  void TearDown() override {
    platform::SetExecutablePathForTesting("");
    DestroyWindows();
  }
  // Puts the built PNG or GIF plug-in into the folder under a name.
  void Png(const std::string& as) { CopyBuilt("InPng.spi", dir / as); }
  void Gif(const std::string& as) { CopyBuilt("InGif.spi", dir / as); }
  // Discovery first fills PluginFiles and PluginList; the filter text, combo box and FormatTable
  // are then set up, so the two calls run in this order.
  void Activate() {
    FindPlugins();
    SetUpFilterAndFormats();
  }
  // PluginFiles ends at its first empty name, so only the names before it are returned.
  Strings FoundFiles() const {
    Strings names;
    for (const auto& n : PluginFiles) {
      if (n.empty()) break;
      names.push_back(n);
    }
    return names;
  }

  testsupport::TempDir dir;
};

// slot2 and slot3 are FormatTable[2] and [3]; the cases keep PNG in 2 and GIF in 3 whatever order
// the plug-ins were found in, and leave a slot empty when its format has no plug-in.
struct Expected {
  std::string filter;
  Strings items;
  FormatSlot slot2, slot3;
  int count;
};

// In every case here slots 0 and 1 are BMP and JPG with no plug-in file; the combo items list jpg,
// bmp, each plug-in format in discovery order, and the whole filter last.
void ExpectSetUp(const Expected& e, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(FilterText, e.filter);
  EXPECT_EQ(Form1->ComboBox1->Text(), e.filter);
  EXPECT_EQ(Form1->ComboBox1->Items(), e.items);
  EXPECT_EQ(FormatTable[0].Extension, ".BMP");
  EXPECT_EQ(FormatTable[0].PluginFile, "");
  EXPECT_EQ(FormatTable[1].Extension, ".JPG");
  EXPECT_EQ(FormatTable[1].PluginFile, "");
  EXPECT_EQ(FormatTable[2].Extension, e.slot2.Extension);
  EXPECT_EQ(FormatTable[2].PluginFile, e.slot2.PluginFile);
  EXPECT_EQ(FormatTable[3].Extension, e.slot3.Extension);
  EXPECT_EQ(FormatTable[3].PluginFile, e.slot3.PluginFile);
  EXPECT_EQ(FormatCount, e.count);
}

TEST_F(PluginDiscovery, NoPlugin) {
  dir.Write("readme.txt", "not a plug-in");
  Activate();
  EXPECT_TRUE(FoundFiles().empty());
  EXPECT_EQ(PluginList[0].FormatWord, "");
  // With no plug-in the filter is the built-in bmp,jpg and FormatCount is 2.
  ExpectSetUp({"bmp,jpg", {"jpg", "bmp", "bmp,jpg"}, {}, {}, 2}, "none");
}

TEST_F(PluginDiscovery, OnePngPlugin) {
  Png("InPng.spi");
  Activate();
  EXPECT_EQ(FoundFiles(), Strings{"InPng.spi"});
  EXPECT_EQ(PluginList[0].PluginFile, "InPng.spi");
  EXPECT_EQ(PluginList[0].FormatWord, "PNG");
  EXPECT_EQ(PluginList[1].FormatWord, "");
  ExpectSetUp({"bmp,jpg,png", {"jpg", "bmp", "png", "bmp,jpg,png"}, {".PNG", "InPng.spi"}, {}, 3}, "png");
}

TEST_F(PluginDiscovery, BothPluginsInNameOrder) {
  // InGif.spi sorts before InPng.spi: GIF comes first.
  Png("InPng.spi");
  Gif("InGif.spi");
  Activate();
  EXPECT_EQ(FoundFiles(), (Strings{"InGif.spi", "InPng.spi"}));
  ExpectSetUp({"bmp,jpg,gif,png",
               {"jpg", "bmp", "gif", "png", "bmp,jpg,gif,png"},
               {".PNG", "InPng.spi"},
               {".GIF", "InGif.spi"},
               4},
              "gif first");
}

TEST_F(PluginDiscovery, BothPluginsPngFirst) {
  Png("A_png.spi");
  Gif("B_gif.spi");
  Activate();
  // Discovery follows file-name order, so A_png.spi puts png before gif in the filter, while the
  // table slots stay put.
  ExpectSetUp({"bmp,jpg,png,gif",
               {"jpg", "bmp", "png", "gif", "bmp,jpg,png,gif"},
               {".PNG", "A_png.spi"},
               {".GIF", "B_gif.spi"},
               4},
              "png first");
}

TEST_F(PluginDiscovery, GifOnlyKeepsSlotTwoEmpty) {
  Gif("InGif.spi");
  Activate();
  // FormatCount is 3 here even though slot 2 stays empty.
  ExpectSetUp({"bmp,jpg,gif", {"jpg", "bmp", "gif", "bmp,jpg,gif"}, {}, {".GIF", "InGif.spi"}, 3}, "gif only");
}

TEST_F(PluginDiscovery, WhatIsNotAUsablePluginIsLeftOut) {
  Png(".Hidden.spi");                             // hidden
  dir.MakeDir("folder.spi");                      // a folder
  dir.Write("AAA.spi", "this is no library");     // does not load
  dir.Write("InPng.spi.bak", "");                 // another extension
  Gif("gif_plugin.txt");                          // a plug-in by content, not by name
  Png("png.spi");
  Activate();
  // AAA.spi is still named among the files found, but it does not load and so serves no format;
  // gif_plugin.txt and InPng.spi.bak are never considered, since only .spi names are.
  EXPECT_EQ(FoundFiles(), (Strings{"AAA.spi", "png.spi"}));
  ExpectSetUp({"bmp,jpg,png", {"jpg", "bmp", "png", "bmp,jpg,png"}, {".PNG", "png.spi"}, {}, 3}, "left out");
}

TEST_F(PluginDiscovery, PluginsOthersCouldHaveChangedAreSkippedSilently) {
  // Each would serve PNG and sorts before the one that may.
  Png("A_group_writable.spi");
  ASSERT_EQ(::chmod((dir / "A_group_writable.spi").c_str(), 0775), 0);
  Png("B_world_writable.spi");
  ASSERT_EQ(::chmod((dir / "B_world_writable.spi").c_str(), 0757), 0);
  testsupport::TempDir elsewhere;
  CopyBuilt("InPng.spi", elsewhere / "InPng.spi");
  ASSERT_EQ(::symlink((elsewhere / "InPng.spi").c_str(), (dir / "C_link_out.spi").c_str()), 0);
  if (::geteuid() == 0) {
    Png("D_foreign.spi");
    ASSERT_EQ(::chown((dir / "D_foreign.spi").c_str(), 4321, 4321), 0);
  }
  Png("E_ours.spi");
  // A link that stays in the folder is loaded like the file it names.
  Gif("gif_plugin.bin");
  ASSERT_EQ(::symlink("gif_plugin.bin", (dir / "F_link_in.spi").c_str()), 0);
  Activate();
  // The group- and world-writable files, the link leading out of the folder and the file of
  // another owner still count among the files found, but none enters PluginList, so E_ours.spi
  // serves PNG; D_foreign.spi exists only when running as root, since only root may chown it.
  EXPECT_EQ(FoundFiles().size(), ::geteuid() == 0 ? 6u : 5u);
  EXPECT_EQ(PluginList[0].PluginFile, "E_ours.spi");
  EXPECT_EQ(PluginList[1].PluginFile, "F_link_in.spi");
  ExpectSetUp({"bmp,jpg,png,gif",
               {"jpg", "bmp", "png", "gif", "bmp,jpg,png,gif"},
               {".PNG", "E_ours.spi"},
               {".GIF", "F_link_in.spi"},
               4},
              "untrusted skipped");
}

TEST_F(PluginDiscovery, TheFirstOfTwoPluginsForOneFormatServesIt) {
  Png("P1.spi");
  Png("P2.spi");
  Activate();
  EXPECT_EQ(PluginList[0].PluginFile, "P1.spi");
  // P2.spi offers the same format, so it gets no PluginList entry.
  EXPECT_EQ(PluginList[1].FormatWord, "");
  ExpectSetUp({"bmp,jpg,png", {"jpg", "bmp", "png", "bmp,jpg,png"}, {".PNG", "P1.spi"}, {}, 3}, "two png");
}

TEST_F(PluginDiscovery, RepeatedActivationDoesNotGrowTheList) {
  Png("InPng.spi");
  Gif("InGif.spi");
  const Expected e{"bmp,jpg,gif,png",
                   {"jpg", "bmp", "gif", "png", "bmp,jpg,gif,png"},
                   {".PNG", "InPng.spi"},
                   {".GIF", "InGif.spi"},
                   4};
  for (int i = 0; i < 3; ++i) {
    // Each activation replaces the user's text in the box with the full filter, and the items stay
    // the same instead of being appended again.
    Form1->ComboBox1->SetText("jpg");  // the user's filter is replaced
    Activate();
    ExpectSetUp(e, "activation " + std::to_string(i));
  }
}

TEST_F(PluginDiscovery, TheMainWindowsActivationRunsTheDiscovery) {
  Gif("InGif.spi");
  for (int i = 0; i < 2; ++i) {
    // Form1's activation runs the same discovery and setup, twice here with the same result.
    Form1->Activate();
    ExpectSetUp({"bmp,jpg,gif", {"jpg", "bmp", "gif", "bmp,jpg,gif"}, {}, {".GIF", "InGif.spi"}, 3},
                "main window activation " + std::to_string(i));
  }
}

TEST_F(PluginDiscovery, APluginRemovedIsForgottenAtTheNextActivation) {
  Png("InPng.spi");
  Gif("InGif.spi");
  Activate();
  ASSERT_EQ(FormatCount, 4);
  ASSERT_EQ(std::remove((dir / "InPng.spi").c_str()), 0);
  Activate();
  EXPECT_EQ(FoundFiles(), Strings{"InGif.spi"});
  // The second PluginList slot is cleared, not left holding PNG.
  EXPECT_EQ(PluginList[1].FormatWord, "");
  ExpectSetUp({"bmp,jpg,gif", {"jpg", "bmp", "gif", "bmp,jpg,gif"}, {}, {".GIF", "InGif.spi"}, 3}, "after removal");
}

TEST_F(PluginDiscovery, MoreFilesThanTheListHoldsAreIgnored) {
  Strings names;
  for (int i = 0; i < 25; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%02d.spi", i);
    names.push_back(name);
    if (i == 24) {
      Gif(name);  // lies beyond the list: never asked
    } else {
      Png(name);
    }
  }
  Activate();
  const Strings found = FoundFiles();
  // The list keeps kPluginCapacity - 1 names and leaves the last slot empty as its end mark;
  // P24.spi, the only GIF, lies beyond it, so no gif appears.
  ASSERT_EQ(found.size(), static_cast<size_t>(kPluginCapacity - 1));
  EXPECT_EQ(found, Strings(names.begin(), names.begin() + kPluginCapacity - 1));
  EXPECT_EQ(PluginFiles[kPluginCapacity - 1], "");
  ExpectSetUp({"bmp,jpg,png", {"jpg", "bmp", "png", "bmp,jpg,png"}, {".PNG", "P00.spi"}, {}, 3}, "25 files");
}

}  // namespace
