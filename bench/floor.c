/* The floor a run is measured against: a plain C program that draws pictures like the
 * benchmark's three (a header line, a month grid of numbers and weekday names, a date line)
 * with FreeType into transparent RGBA buffers and writes them with libpng, and nothing else:
 * no settings, no layout, no calendar.
 *
 *   floor FONT_FILE OUTPUT_FOLDER
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
  int width, height;
  unsigned char *rgba;
} Picture;

static Picture make(int width, int height) {
  Picture p = {width, height, calloc((size_t)width * height, 4)};
  if (p.rgba == NULL) exit(1);
  return p;
}

/* Draws `text` with its baseline at (x, y), in `rgb`, blending each glyph's coverage. */
static int draw(FT_Face face, Picture *p, int x, int y, const char *text, const unsigned char rgb[3]) {
  for (const char *c = text; *c; ++c) {
    if (FT_Load_Char(face, (unsigned char)*c, FT_LOAD_RENDER)) continue;
    FT_GlyphSlot g = face->glyph;
    for (unsigned row = 0; row < g->bitmap.rows; ++row) {
      const int py = y - g->bitmap_top + (int)row;
      if (py < 0 || py >= p->height) continue;
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        const int px = x + g->bitmap_left + (int)col;
        if (px < 0 || px >= p->width) continue;
        const unsigned char a = g->bitmap.buffer[row * g->bitmap.pitch + col];
        unsigned char *d = p->rgba + ((size_t)py * p->width + px) * 4;
        if (a > d[3]) {
          memcpy(d, rgb, 3);
          d[3] = a;
        }
      }
    }
    x += (int)(g->advance.x >> 6);
  }
  return x;
}

static void write_png(const Picture *p, const char *folder, const char *name) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", folder, name);
  FILE *out = fopen(path, "wb");
  if (out == NULL) exit(1);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) exit(1);
  png_init_io(png, out);
  png_set_IHDR(png, info, (png_uint_32)p->width, (png_uint_32)p->height, 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  /* deflate set up for pictures of a few kilobytes, as the program's own writer is */
  png_set_compression_level(png, 1);
  png_set_compression_mem_level(png, 4);
  png_set_compression_window_bits(png, 13);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  for (int row = 0; row < p->height; ++row) png_write_row(png, p->rgba + (size_t)row * p->width * 4);
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  fclose(out);
  free(p->rgba);
}

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) return 1;
  static const unsigned char dark[3] = {30, 30, 30}, blue[3] = {30, 90, 220}, red[3] = {220, 40, 40};

  FT_Set_Pixel_Sizes(face, 0, 16);
  Picture header = make(200, 24);
  draw(face, &header, 3, 18, "December 2026", dark);
  write_png(&header, argv[2], "floor_header.png");

  static const char *names[7] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
  FT_Set_Pixel_Sizes(face, 0, 12);
  Picture grid = make(8 * 26 + 6, 7 * 18 + 4);
  for (int col = 0; col < 7; ++col) draw(face, &grid, 3 + (col + 1) * 26, 15, names[col], dark);
  for (int day = 1; day <= 31; ++day) {
    const int cell = day + 1; /* the month starts on a Tuesday */
    const int row = cell / 7 + 1;
    const int col = cell % 7;
    char number[4];
    snprintf(number, sizeof number, "%d", day);
    if (col == 0) {
      char week[4];
      snprintf(week, sizeof week, "%d", 48 + row);
      draw(face, &grid, 3, 2 + row * 18 + 13, week, dark);
    }
    draw(face, &grid, 3 + (col + 1) * 26, 2 + row * 18 + 13, number,
         col == 5 ? blue : col == 6 ? red : dark);
  }
  write_png(&grid, argv[2], "floor_month.png");

  FT_Set_Pixel_Sizes(face, 0, 14);
  Picture date = make(260, 22);
  draw(face, &date, 3, 16, "Thursday, 24 December 2026", dark);
  write_png(&date, argv[2], "floor_date.png");

  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}
