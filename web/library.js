// Linked into arcflip.js (--js-library): emscripten's own functions, as the page needs them.
mergeInto(LibraryManager.library, {
  // SDL's software framebuffer is as big as the window in CSS pixels, whatever the screen's
  // pixel ratio: drawing in software, a canvas of ratio times that would show a quarter.
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function () {
    if (Module['arcflipSoftware']) return 1;
    return (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1;
  },
});
