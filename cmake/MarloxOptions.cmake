# The maker's addresses and the update host, set in one place. The defaults
# are neutral placeholders on a reserved example domain.
set(MARLOX_SITE_URL "https://marlox.example.org/" CACHE STRING "The maker's web site")
set(MARLOX_FORUM_URL "https://forum.example.org/topic/marlox" CACHE STRING "The program's discussion topic")
set(MARLOX_CONTACT_EMAIL "support@marlox.example.org" CACHE STRING "The maker's contact e-mail address")
set(MARLOX_WALLET_YANDEX "410000000000000" CACHE STRING "The maker's wallet number (first payment service)")
set(MARLOX_WALLET_WEBMONEY "R000000000000" CACHE STRING "The maker's purse identifier (second payment service)")
set(MARLOX_UPDATE_HOST "http://update.example.org" CACHE STRING "Scheme, host and port of the update endpoint")
