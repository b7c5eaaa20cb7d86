// Restores the sounds the build packed (web/pack_content.py, which describes the format) before
// the game starts: every NAME.wav.pk under /assets becomes NAME.wav again, byte for byte. Runs in
// the page (added to the game's script with --pre-js), where it hooks the runtime's start, and
// under node for its test (tests/web/content_pack_test.mjs), which loads this file on its own.
var GuardlineSounds = {
  HEADER_BYTES: 20,
  MAX_ORDER: 4,

  // The WAV file of a packed sound (Uint8Array in, Uint8Array out); throws on a malformed one.
  unpack: function (packed) {
    var H = GuardlineSounds.HEADER_BYTES;
    if (packed.length < H || packed[0] !== 0x47 || packed[1] !== 0x4c || packed[2] !== 0x53 || packed[3] !== 0x50)
      throw new Error('not a packed sound');
    var view = new DataView(packed.buffer, packed.byteOffset, packed.byteLength);
    var version = packed[4], order = packed[5], channels = view.getUint16(6, true);
    var headerBytes = view.getUint32(8, true), count = view.getUint32(12, true), trailerBytes = view.getUint32(16, true);
    if (version !== 1 || order > GuardlineSounds.MAX_ORDER || channels < 1)
      throw new Error('unknown packed sound (version ' + version + ', order ' + order + ')');
    var low = H + headerBytes + trailerBytes, high = low + count;
    if (high + count !== packed.length) throw new Error('packed sound of the wrong length');
    // Int16Array stores wrap to 16 bits, as the packer's residuals do.
    var samples = new Int16Array(count);
    for (var i = 0; i < count; i++) {
      var z = packed[low + i] | (packed[high + i] << 8);
      samples[i] = (z >>> 1) ^ -(z & 1);
    }
    // The order-k residuals are the k-th differences along each channel: k running sums undo them.
    for (var k = 0; k < order; k++)
      for (var j = channels; j < count; j++) samples[j] += samples[j - channels];
    var out = new Uint8Array(headerBytes + 2 * count + trailerBytes);
    out.set(packed.subarray(H, H + headerBytes), 0);
    var outView = new DataView(out.buffer);
    for (var s = 0; s < count; s++) outView.setInt16(headerBytes + 2 * s, samples[s], true);
    out.set(packed.subarray(H + headerBytes, low), headerBytes + 2 * count);
    return out;
  },

  // Replaces every NAME.wav.pk under `root` of the file system `fs` (the toolchain's FS) by
  // NAME.wav. A sound that cannot be restored is reported and left out (the game then reports
  // it missing, naming the file). Returns how many were restored.
  restoreAll: function (fs, root) {
    var restored = 0;
    var check = [root];
    while (check.length) {
      var dir = check.pop();
      var names = fs.readdir(dir);
      for (var i = 0; i < names.length; i++) {
        if (names[i] === '.' || names[i] === '..') continue;
        var path = dir + '/' + names[i];
        if (fs.isDir(fs.stat(path).mode)) {
          check.push(path);
          continue;
        }
        if (!/\.wav\.pk$/.test(path)) continue;
        try {
          fs.writeFile(path.slice(0, -3), GuardlineSounds.unpack(fs.readFile(path)));
          restored++;
        } catch (e) {
          console.error('content: cannot restore the sound ' + path + ': ' + e.message);
        }
        fs.unlink(path);
      }
    }
    return restored;
  },
};

// In the page: once the content is in the file system and before the game's main runs.
if (typeof Module !== 'undefined') {
  var guardlineRuntimeInitialized = Module['onRuntimeInitialized'];
  Module['onRuntimeInitialized'] = function () {
    GuardlineSounds.restoreAll(FS, '/assets');
    if (guardlineRuntimeInitialized) guardlineRuntimeInitialized();
  };
}
