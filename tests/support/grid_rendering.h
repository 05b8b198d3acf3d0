// A fixture that renders month grids with the real fonts and picture loader, an in-memory
// appointment store, in-memory holiday calendars and an explanation that keeps every line.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/drawing/drawing.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/pictures/pictures.h"
#include "render/calendar_renderer.h"
#include "support/fake_appointment_store.h"
#include "support/fake_holiday_calendars.h"
#include "support/recording_explain.h"

namespace wendalore::testing {

class GridRendering : public ::testing::Test {
 protected:
  std::unique_ptr<Surface> RenderGrid(const ElementSpec& spec, const SYSTEMTIME& now) {
    return RenderCalendar(spec, GridServices{text_, pictureFiles_, store_, holidayFiles_},
                          LocalDateOf(now), explain_);
  }

  std::unique_ptr<Graphics> graphics_ = CreateGraphics();
  const std::unique_ptr<FileSystem> files_ = CreatePosixFileSystem();
  std::unique_ptr<PictureLoader> pictures_ = CreatePictureLoader(*files_);
  FakeAppointmentStore store_;
  RunPaths paths_;  // pictures and holiday calendars are found in baseDirectory
  NameTables names_;
  TextColors colors_;
  TextServices text_{*graphics_, names_, colors_};
  PictureFiles pictureFiles_{*pictures_, paths_.baseDirectory};
  FakeHolidayCalendars holidays_;
  HolidayFiles holidayFiles_{holidays_, paths_.baseDirectory};
  RecordingExplain explain_;  // what the renderer says, heard whatever the run asks
};

}  // namespace wendalore::testing
