// JavaScript side of the browser host, linked with --js-library.
mergeInto(LibraryManager.library, {
  // SDL2's WebAudio code calls these toolchain helpers from its own JavaScript; depending on them
  // here brings them into the page.
  engine_web_audio_support__deps: ['$autoResumeAudioContext', '$dynCall'],
  engine_web_audio_support: function () {},
});
