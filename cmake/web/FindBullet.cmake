# Bullet built for wasm by scripts/web-deps, described the way Debian's BulletConfig does it
# (paths relative to BULLET_ROOT_DIR; the libraries by name, found in the prefix's lib folder).
set(BULLET_ROOT_DIR ${GUARDLINE_WEB_PREFIX})
set(BULLET_INCLUDE_DIR include/bullet)
set(BULLET_LIBRARIES BulletDynamics BulletCollision LinearMath)
set(Bullet_FOUND TRUE)
set(BULLET_FOUND TRUE)
